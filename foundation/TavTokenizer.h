// Splitting text into tokens with a character-driven state machine: the
// engine, a table form with header lines and a file thread, and the CSV
// splitter.
#pragma once

#include "TavTypes.h"
#include "platform/os/SyncObjs.h"
#include "platform/os/Thread.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/Encoding.h"

#include <QHash>
#include <QString>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

class TTavTokenizer;
class TTavTokenizerTableThread;

// Feeds one line at a time, code unit by code unit, to OnNextChar, which moves
// between states and collects the current token. A record ends at the end of
// a line unless the handler's state then equals IgnoreBreakState.
class TTavTokenizer : public TObject {
public:
    using TOnNextChar = std::function<void(TTavTokenizer *Sender)>;
    using TNotifyEvent = std::function<void(TObject *Sender)>;
    using TStringEvent = std::function<void(TObject *Sender, const QString &s)>;
    using TExceptionEvent = std::function<void(TObject *Sender, const Exception &E)>;
    using TBoolVarEvent = std::function<void(TObject *Sender, bool &DoIt)>;
    using TOnIgnoreLine = std::function<void(TObject *Sender, const QString &Line, bool &Ignore)>;

    TTavTokenizer();
    ~TTavTokenizer() override;
    TTavTokenizer(const TTavTokenizer &) = delete;
    TTavTokenizer &operator=(const TTavTokenizer &) = delete;

    virtual bool BeforeLastLineEndToken() { return true; }
    // Ends the current token: trimmed when asked, added to the current list,
    // reported through OnTokenFound, then emptied.
    virtual void TokenEnd();

    // One line; the record continues from the previous line when it ended in
    // IgnoreBreakState. OnRecordEnd's exceptions of the runtime's family are
    // counted and reported; others pass on.
    void Split(const QString &s);

    // For handlers.
    void GotoState(int NewState) { FState = NewState; }
    void Output() { FToken += FCurrentChar; }
    void Output(const QString &s) { FToken += s; }
    void GotoStateOut(int NewState)
    {
        Output();
        GotoState(NewState);
    }
    void DoRecordError(const Exception &E);

    QChar CurrentChar() const { return FCurrentChar; }
    int State() const { return FState; }
    const QString &Token() const { return FToken; }
    int RecordCount() const { return FRecordCount; }
    int ErrorCount() const { return FErrorCount; }
    int TokenNr() const { return FTokenNr; }
    // Lines read from a file (the file thread counts them as it reads).
    int LineCount() const { return FLineCount.load(); }

    bool TrimToken() const { return FTrimToken; }
    void SetTrimToken(bool v) { FTrimToken = v; }
    bool FillTokenList() const { return FFillTokenList; }
    void SetFillTokenList(bool v) { FFillTokenList = v; }
    bool AbortAtExceptions() const { return FAbortAtExceptions; }
    void SetAbortAtExceptions(bool v) { FAbortAtExceptions = v; }
    const QString &CharForBR() const { return FCharForBR; }
    void SetCharForBR(const QString &v) { FCharForBR = v; }
    int IgnoreBreakState() const { return FIgnoreBreakState; }
    void SetIgnoreBreakState(int v) { FIgnoreBreakState = v; }
    const QString &WaitForEventName() const { return FWaitForEventName; }
    void SetWaitForEventName(const QString &v) { FWaitForEventName = v; }
    // A request to stop the file thread; it also ends the thread's wait for
    // WaitForEventName.
    bool Stop() const { return FStop.load(); }
    void SetStop(bool v);

    TOnNextChar OnNextChar;
    TNotifyEvent OnRecordEnd;
    TExceptionEvent OnRecordError;
    TBoolVarEvent OnCheckCancel;
    TStringEvent OnTokenFound;

    // The last line ended inside a record that continues.
    bool IgnoreBreak = false;
    // The tokens of the current record.
    TStringList Tokens;

protected:
    // Called by SetStop(true) while file threads may wait.
    virtual void StopRequested() {}

    QChar FCurrentChar;
    int FState = 0;
    QString FToken;
    // Receives ended tokens: Tokens, or a header list while a header is read.
    TStringList *CurrentTokenList;
    int FRecordCount = 0;
    int FErrorCount = 0;
    bool FTrimToken = false;
    QString FWaitForEventName;
    bool FFillTokenList = true;
    bool FAbortAtExceptions = false;
    QString FCharForBR;
    int FIgnoreBreakState = -1;
    std::atomic<bool> FStop{false};
    int FTokenNr = -1;
    std::atomic<int> FLineCount{0};

    friend class TTavTokenizerTableThread;
};

// A tokenizer with header lines (field names, field types), look-up of tokens
// by field name and splitting of whole texts and files.
class TTavTokenizerTable : public TTavTokenizer {
public:
    TTavTokenizerTable();
    // A file thread still running is stopped and waited for first.
    ~TTavTokenizerTable() override;

    QString GetToken(const QString &FieldName, const QString &Default) const;
    QString GetToken(int Index, const QString &Default) const;
    bool HasField(const QString &FieldName) const;

    // The header from a text (its first lines) or from a file.
    void ReadFields(const QString &s);
    void ReadFieldsFile(const QString &FileName);
    // A whole text, line by line after the header lines; a line ends at
    // CR LF, CR or LF.
    void SplitCRLF(const QString &s);
    // A file on a worker thread; every event and every Split run on the main
    // thread. Waiting returns once the thread has ended (rethrowing what ended
    // it, such as a file that cannot be opened); not waiting returns at once.
    void SplitFile(const QString &FileName, bool WaitUntilThreadDone);

    bool HasFieldTypes() const { return FHasFieldTypes; }
    void SetHasFieldTypes(bool v) { FHasFieldTypes = v; }
    const TStringList &FieldTypes() const { return FFieldTypes; }
    void SetFieldTypes(const TStringList &v) { FFieldTypes.Assign(v); }
    const TStringList &FieldNames() const { return FFieldNames; }
    void SetFieldNames(const TStringList &v) { FFieldNames.Assign(v); }
    int ToLine() const { return FToLine; }
    void SetToLine(int v) { FToLine = v; }
    int FromLine() const { return FFromLine; }
    void SetFromLine(int v) { FFromLine = v; }
    bool IsReadingTypes() const { return FIsReadingTypes; }
    bool IsReadingFields() const { return FIsReadingFields; }
    int FieldNamesInLine() const { return FFieldNamesInLine; }
    void SetFieldNamesInLine(int v) { FFieldNamesInLine = v; }
    bool AllowBlankFieldNames() const { return FAllowBlankFieldNames; }
    void SetAllowBlankFieldNames(bool v) { FAllowBlankFieldNames = v; }
    bool HasFieldNames() const { return FHasFieldNames; }
    void SetHasFieldNames(bool v) { FHasFieldNames = v; }
    // Null: detected from the file.
    TEncoding *Encoding() const { return FEncoding; }
    void SetEncoding(TEncoding *v) { FEncoding = v; }
    // Field name (exact case) to column index; filled by ReadFieldsFile.
    const QHash<QString, int> &FieldNamesEx() const { return FFieldNamesEx; }
    void SetFieldNamesEx(QHash<QString, int> v) { FFieldNamesEx = std::move(v); }
    // A file thread of this tokenizer runs.
    bool ThreadRunning() const { return FThreadRunning.load() > 0; }

    TProgressEvent OnProgress;
    TProgressStartEvent OnProgressStart;
    TNotifyEvent OnProgressEnd;
    TOnIgnoreLine OnIgnoreLine;

protected:
    void StopRequested() override;

private:
    void fixFieldNames();
    void threadDone(TTavTokenizerTableThread *Thread);

    bool FHasFieldTypes = false;
    TStringList FFieldTypes;
    TStringList FFieldNames;
    int FToLine = 0;
    int FFromLine = 0;
    bool FIsReadingTypes = false;
    bool FIsReadingFields = false;
    int FFieldNamesInLine = 0;
    bool FAllowBlankFieldNames = false;
    bool FHasFieldNames = false;
    TEncoding *FEncoding = nullptr;
    QHash<QString, int> FFieldNamesEx;
    std::atomic<int> FThreadRunning{0};
    // File threads that run, and those of them that free themselves when
    // their end is reported.
    std::vector<TTavTokenizerTableThread *> m_threads;
    std::vector<TTavTokenizerTableThread *> m_freeThreads;

    friend class TTavTokenizerTableThread;
};

// The CSV splitter: field separator SepField (";"), text quote SepText ("\"");
// a line that ends inside quotes continues the record, the line end becoming
// one blank. Code units below U+0020 other than the two separators are dropped.
class TTavTokenizerCSV : public TTavTokenizerTable {
public:
    TTavTokenizerCSV();

    QChar SepText() const { return FSepText; }
    void SetSepText(QChar v) { FSepText = v; }
    QChar SepField() const { return FSepField; }
    void SetSepField(QChar v) { FSepField = v; }

private:
    void NextCharCSV();

    QChar FSepText = u'"';
    QChar FSepField = u';';
};

// Reads a file's lines on a worker thread and hands each to the tokenizer on
// the main thread through a blocking queued call.
class TTavTokenizerTableThread : public TThread, public TObject {
public:
    // A thread nobody waits for runs at lower priority.
    TTavTokenizerTableThread(TTavTokenizerTable *Tokenizer, const QString &FileName, bool LowPriority = false);
    ~TTavTokenizerTableThread() override;

    TTavTokenizerTable *Tokenizer() const { return FTokenizer; }
    const QString &FileName() const { return FFileName; }
    // Ends the wait for the start event (Stop was set).
    void WakeGate();

protected:
    void Execute() override;
    void TerminatedSet() override;

private:
    struct SyncCall;
    // Runs Call on the main thread and waits for it; its exception is raised
    // here. False when the thread was terminated before the call ran.
    bool Synchronize(const std::function<void()> &Call);
    void addProgress(const QString &Text);

    TTavTokenizerTable *FTokenizer;
    QString FFileName;
    QString Line;
    int64_t Progress = 0;

    // What the thread reads of the tokenizer, taken when it is made.
    QString m_waitForEventName;
    TEncoding *m_encoding;
    bool m_hasFieldNames, m_hasFieldTypes, m_abortAtExceptions, m_lowPriority;
    int m_fieldNamesInLine, m_fromLine, m_toLine;

    std::mutex m_mutex;   // guards the two below
    std::shared_ptr<SyncCall> m_call;
    TEvent *m_gate = nullptr;
    std::atomic<bool> m_gateCancel{false};
};
