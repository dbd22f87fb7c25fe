/*
 * Splits text records with a character-driven state machine. Split hands each character of one
 * record to OnNextChar, which builds FToken; TokenEnd closes each token into CurrentTokenList, and
 * OnRecordEnd then receives the record. TTavTokenizerTable reads field names and types from header
 * lines by pointing CurrentTokenList at other lists, and splits whole texts or files. Files are
 * read on a TTavTokenizerTableThread, which reads the lines itself but runs every callback on the
 * main thread through Synchronize. The CSV form supplies the state machine; state 2, inside
 * quotes, is the state that carries a record over a line break.
 */
#include "TavTokenizer.h"

#include "Dialogs.h"
#include "TavUtilEncoding.h"
#include "TavUtilFileInfo.h"
#include "TavUtilText.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>
#include <algorithm>
#include <condition_variable>

namespace {

// End of the line that starts at From (CR LF, CR or a lone LF end it): the
// index of its first line-end character, or the text's length when none
// follows. Next becomes the start of the following line.
qsizetype lineEnd(const QString &s, qsizetype From, qsizetype &Next)
{
    const qsizetype n = s.size();
    for (qsizetype i = From; i < n; ++i) {
        const char16_t c = s[i].unicode();
        if (c == u'\r') {
            // For "a\r\nb" from 0 this returns 1 and sets Next to 3.
            Next = (i + 1 < n && s[i + 1] == u'\n') ? i + 2 : i + 1;
            return i;
        }
        if (c == u'\n') {
            Next = i + 1;
            return i;
        }
    }
    // The last line, with no line end after it.
    Next = n;
    return n;
}

} // namespace

// ---------------------------------------------------------------- engine

TTavTokenizer::TTavTokenizer() : CurrentTokenList(&Tokens) {}

TTavTokenizer::~TTavTokenizer() = default;

void TTavTokenizer::SetStop(bool v)
{
    // Setting true also wakes threads that wait, through StopRequested.
    FStop = v;
    if (v)
        StopRequested();
}

void TTavTokenizer::DoRecordError(const Exception &E)
{
    if (OnRecordError)
        OnRecordError(this, E);
}

void TTavTokenizer::TokenEnd()
{
    // FTokenNr starts each record at -1, so the first token gets 0.
    ++FTokenNr;
    if (FTrimToken)
        FToken = Trim(FToken);
    if (FFillTokenList)
        CurrentTokenList->Add(FToken);
    if (OnTokenFound)
        OnTokenFound(this, FToken);
    // The buffer is emptied for the next token.
    FToken.truncate(0);
}

void TTavTokenizer::Split(const QString &s)
{
    FTokenNr = -1;
    // If the last line ended in the break-ignoring state, the state and token are kept and this
    // line continues the same record.
    IgnoreBreak = FIgnoreBreakState >= 0 && FState == FIgnoreBreakState;
    if (!IgnoreBreak) {
        FToken.truncate(0);
        CurrentTokenList->Clear();
        FState = 0;
    }
    if (OnNextChar) {
        for (const QChar c : s) {
            FCurrentChar = c;
            OnNextChar(this);
        }
        // Still in that state at the end of the line: FCharForBR stands in for the break and the
        // record stays open, so for CSV '"a' then 'b"' give the token "a b".
        IgnoreBreak = FIgnoreBreakState >= 0 && FState == FIgnoreBreakState;
        if (IgnoreBreak && !FCharForBR.isEmpty())
            FToken += FCharForBR;
        // An empty line closes no token.
        if (!s.isEmpty() && !IgnoreBreak && BeforeLastLineEndToken())
            TokenEnd();
    }
    // OnRecordEnd runs only for a complete record. An Exception it raises is counted and passed to
    // OnRecordError; other exceptions go on to the caller.
    if (!IgnoreBreak && OnRecordEnd) {
        ++FRecordCount;
        try {
            OnRecordEnd(this);
        } catch (const Exception &E) {
            ++FErrorCount;
            DoRecordError(E);
        }
    }
}

// ---------------------------------------------------------------- table form

TTavTokenizerTable::TTavTokenizerTable() = default;

TTavTokenizerTable::~TTavTokenizerTable()
{
    // Threads read this object until they end: stop them all, then wait.
    const std::vector<TTavTokenizerTableThread *> threads = m_freeThreads;
    m_freeThreads.clear();
    for (TTavTokenizerTableThread *t : threads)
        t->Terminate();
    for (TTavTokenizerTableThread *t : threads)
        delete t;
}

void TTavTokenizerTable::StopRequested()
{
    // Wakes every thread, waited or not, that sits at its start gate.
    for (TTavTokenizerTableThread *t : m_threads)
        t->WakeGate();
}

QString TTavTokenizerTable::GetToken(const QString &FieldName, const QString &Default) const
{
    // A blank name never matches and gives Default.
    if (FieldName.isEmpty())
        return Default;
    // The name-to-column hash is used once ReadFieldsFile has filled it; otherwise the list is
    // searched.
    const int i = FFieldNamesEx.isEmpty() ? FFieldNames.IndexOf(FieldName) : FFieldNamesEx.value(FieldName, -1);
    return GetToken(i, Default);
}

QString TTavTokenizerTable::GetToken(int Index, const QString &Default) const
{
    if (Index >= 0 && Index < Tokens.Count())
        return Tokens[Index];
    return Default;
}

bool TTavTokenizerTable::HasField(const QString &FieldName) const
{
    return FFieldNames.IndexOf(FieldName) >= 0;
}

void TTavTokenizerTable::fixFieldNames()
{
    // Blank names get a placeholder unless blanks are allowed, then MakeUnique runs on the list.
    if (!FAllowBlankFieldNames) {
        for (int i = 0; i < FFieldNames.Count(); ++i) {
            if (FFieldNames[i].isEmpty())
                FFieldNames.SetStrings(i, QStringLiteral("(Leer)"));
        }
    }
    MakeUnique(&FFieldNames, FAllowBlankFieldNames, QString());
}

namespace {

// Puts the tokenizer back to its records when a header read ends, however.
struct HeaderReadEnd {
    // Runs when the object ends, so an exception out of Split or a callback also restores the
    // state.
    std::function<void()> done;
    ~HeaderReadEnd() { done(); }
};

} // namespace

// Field names come from the first line of s and types from the line after it; without names, types
// come from the first line.
void TTavTokenizerTable::ReadFields(const QString &s)
{
    HeaderReadEnd end{[this] {
        FIsReadingFields = false;
        FIsReadingTypes = false;
        CurrentTokenList = &Tokens;
    }};
    qsizetype next = 0;
    bool namesTaken = false;
    if (FHasFieldNames) {
        FIsReadingFields = true;
        if (FFieldNamesInLine > 1)
            MessageDlg(QStringLiteral("todo"), mtError, mbOKOnly);
        const qsizetype stop = lineEnd(s, 0, next);
        // An empty text gives no names.
        if (!s.isEmpty()) {
            CurrentTokenList = &FFieldNames;
            Split(s.left(stop));
            fixFieldNames();
            namesTaken = true;
        }
    }
    if (FHasFieldTypes) {
        const qsizetype from = namesTaken ? next : 0;
        qsizetype after = 0;
        const qsizetype stop = lineEnd(s, from, after);
        // Types are taken only when a line end follows their line: "a;b\r\nint;str" gives names
        // but no types.
        if (stop < s.size()) {
            FIsReadingFields = false;
            FIsReadingTypes = true;
            CurrentTokenList = &FFieldTypes;
            Split(s.mid(from, stop - from));
        }
    }
}

void TTavTokenizerTable::ReadFieldsFile(const QString &FileName)
{
    if (IsFileInUse(FileName))
        throw Exception(QStringLiteral("Die Datei \"%1\" ist von einem anderen Programm exklusiv geöffnet. Schließen Sie "
                                       "dort zunächst die Datei, um sie hier nutzen zu können.")
                            .arg(FileName));
    {
        // In its own scope, so the reader is closed before the hash is built.
        std::unique_ptr<TStreamReader> reader = CreateStreamReader(FileName, FEncoding);
        HeaderReadEnd end{[this] {
            FIsReadingFields = false;
            FIsReadingTypes = false;
            CurrentTokenList = &Tokens;
        }};
        if (!reader->EndOfStream() && FHasFieldNames) {
            FIsReadingFields = true;
            QString line;
            for (int i = 0; i < std::max(FFieldNamesInLine, 1); ++i)
                line = reader->ReadLine();
            CurrentTokenList = &FFieldNames;
            Split(line);
            fixFieldNames();
        }
        if (!reader->EndOfStream() && FHasFieldTypes) {
            FIsReadingFields = false;
            FIsReadingTypes = true;
            CurrentTokenList = &FFieldTypes;
            Split(reader->ReadLine());
        }
    }
    // Name to first column, for GetToken.
    FFieldNamesEx.clear();
    for (int i = 0; i < FFieldNames.Count(); ++i) {
        // Blank names may repeat when allowed; they are never looked up.
        if (!FFieldNamesEx.contains(FFieldNames[i]))
            FFieldNamesEx.insert(FFieldNames[i], i);
    }
}

void TTavTokenizerTable::SplitCRLF(const QString &s)
{
    // Counters restart for each text.
    FRecordCount = 0;
    FLineCount = 0;
    FErrorCount = 0;
    const qsizetype n = s.size();
    qsizetype p = 0;
    int headerLines = 0;
    if (FHasFieldNames)
        headerLines += std::max(FFieldNamesInLine, 1);
    if (FHasFieldTypes)
        ++headerLines;
    // Header lines are skipped here; ReadFields parses them.
    for (int i = 0; i < headerLines && p < n; ++i) {
        qsizetype next = 0;
        // A header line without a line end after it leaves nothing to split.
        if (lineEnd(s, p, next) >= n)
            return;
        p = next;
    }
    while (p < n) {
        qsizetype next = 0;
        const qsizetype stop = lineEnd(s, p, next);
        // Empty lines give no record.
        if (stop > p)
            Split(s.mid(p, stop - p));
        p = next;
    }
}

void TTavTokenizerTable::SplitFile(const QString &FileName, bool WaitUntilThreadDone)
{
    // Two modes: without waiting, the table owns the thread in m_freeThreads and threadDone
    // deletes it when it ends; when waiting, this function owns it.
    auto *thread = new TTavTokenizerTableThread(this, FileName, !WaitUntilThreadDone);
    // Counted down by the thread's Execute when it returns, however it returns.
    ++FThreadRunning;
    m_threads.push_back(thread);
    if (!WaitUntilThreadDone) {
        m_freeThreads.push_back(thread);
        thread->OnTerminate = [this](TThread *t) { threadDone(static_cast<TTavTokenizerTableThread *>(t)); };
        thread->Start();
        return;
    }
    std::unique_ptr<TTavTokenizerTableThread> owned(thread);
    if (QCoreApplication::instance()) {
        // The thread's calls need the main thread's events while we wait.
        QEventLoop loop;
        thread->OnTerminate = [&loop](TThread *) { loop.quit(); };
        thread->Start();
        // The thread's callbacks are queued to this thread, so the loop serves them until
        // OnTerminate quits it.
        loop.exec();
    } else {
        // Without an application, Synchronize runs calls on the worker, so no loop is needed.
        thread->Start();
    }
    // OnTerminate may fire before the thread has fully ended.
    thread->WaitFor();
    // Cleared because it refers to the local loop.
    thread->OnTerminate = nullptr;
    std::erase(m_threads, thread);
    // Taken before the thread is deleted and raised in the caller's thread after clean-up.
    const std::exception_ptr failure = thread->FatalException();
    owned.reset();
    if (failure)
        std::rethrow_exception(failure);
}

void TTavTokenizerTable::threadDone(TTavTokenizerTableThread *Thread)
{
    std::erase(m_threads, Thread);
    const auto it = std::find(m_freeThreads.begin(), m_freeThreads.end(), Thread);
    // A thread not in m_freeThreads, such as one waited for or one the destructor took over, is
    // not deleted here.
    if (it == m_freeThreads.end())
        return;
    m_freeThreads.erase(it);
    delete Thread;
}

// ---------------------------------------------------------------- CSV

TTavTokenizerCSV::TTavTokenizerCSV()
{
    // A line break inside quotes does not end the record and becomes a blank.
    FIgnoreBreakState = 2;
    FCharForBR = QStringLiteral(" ");
    OnNextChar = [this](TTavTokenizer *) { NextCharCSV(); };
}

// States: 0 start of field, 1 unquoted text, 2 quoted text, 3 after a quote in quoted text, 4
// after a doubled quote. For "a""b",c the tokens are a"b and c.
void TTavTokenizerCSV::NextCharCSV()
{
    const QChar c = FCurrentChar;
    const bool isField = c == FSepField;
    const bool isText = c == FSepText;
    // Control characters are dropped unless they are a separator, such as a tab.
    if (c.unicode() < 0x20 && !isField && !isText)
        return;
    switch (FState) {
    case 0:
        // A separator at the start of a field gives an empty token.
        if (isField)
            TokenEnd();
        else if (isText)
            GotoState(2);
        else
            GotoStateOut(1);
        break;
    case 1:
        if (isField) {
            TokenEnd();
            GotoState(0);
        } else {
            Output();   // a quote inside an unquoted field is kept
        }
        break;
    case 2:
        // A separator inside quotes is data.
        if (isField)
            Output();
        else if (isText)
            GotoState(3);
        else
            Output();
        break;
    case 3:
        if (isField) {
            TokenEnd();
            GotoState(0);
        } else if (isText) {
            GotoStateOut(4);   // the doubled quote
        }
        // anything else after a closing quote is dropped
        break;
    case 4:
        // Back in quoted text; another quote may again close it or double it.
        if (isField)
            GotoStateOut(2);
        else if (isText)
            GotoState(3);
        else
            GotoStateOut(2);
        break;
    default:
        break;
    }
}

// ---------------------------------------------------------------- file thread

struct TTavTokenizerTableThread::SyncCall {
    // Pending until the main thread takes the call, Running while it runs, Done after it. Dropped
    // when the worker gave up waiting, so a late main-thread turn skips it. Shared so it lives
    // until both sides are finished.
    enum State { Pending, Running, Done, Dropped };
    std::mutex mutex;
    std::condition_variable done;
    State state = Pending;
    std::function<void()> call;
    std::exception_ptr failure;
};

// The tokenizer's settings are copied now, so later changes do not reach a running thread.
TTavTokenizerTableThread::TTavTokenizerTableThread(TTavTokenizerTable *Tokenizer, const QString &FileName,
                                                   bool LowPriority)
    : FTokenizer(Tokenizer),
      FFileName(FileName),
      m_waitForEventName(Tokenizer->FWaitForEventName),
      m_encoding(Tokenizer->FEncoding),
      m_hasFieldNames(Tokenizer->FHasFieldNames),
      m_hasFieldTypes(Tokenizer->FHasFieldTypes),
      m_abortAtExceptions(Tokenizer->FAbortAtExceptions),
      m_lowPriority(LowPriority),
      m_fieldNamesInLine(Tokenizer->FFieldNamesInLine),
      m_fromLine(Tokenizer->FFromLine),
      m_toLine(Tokenizer->FToLine)
{
}

TTavTokenizerTableThread::~TTavTokenizerTableThread()
{
    // Deleting a thread waits until Execute has returned.
    Join();
}

void TTavTokenizerTableThread::WakeGate()
{
    // Set before the lock, so a gate not yet created sees the cancel at once. m_mutex guards
    // m_gate, which lives on Execute's stack.
    m_gateCancel = true;
    std::lock_guard lock(m_mutex);
    if (m_gate)
        m_gate->Wake();
}

void TTavTokenizerTableThread::TerminatedSet()
{
    // Wakes the start gate and any Synchronize wait, so the wait re-checks Terminated.
    WakeGate();
    std::shared_ptr<SyncCall> call;
    {
        std::lock_guard lock(m_mutex);
        call = m_call;
    }
    if (call) {
        // Under the call's lock, so the waiter cannot miss the flag.
        std::lock_guard lock(call->mutex);
        call->done.notify_all();
    }
}

bool TTavTokenizerTableThread::Synchronize(const std::function<void()> &Call)
{
    QCoreApplication *app = QCoreApplication::instance();
    if (!app) {
        // Without an application the call runs on this thread.
        Call();
        return true;
    }
    auto call = std::make_shared<SyncCall>();
    call->call = Call;
    {
        std::lock_guard lock(m_mutex);
        // Published so TerminatedSet can wake this wait.
        m_call = call;
    }
    QMetaObject::invokeMethod(
        app,
        [call] {
            {
                std::lock_guard lock(call->mutex);
                if (call->state != SyncCall::Pending)
                    return;   // the thread gave up waiting: it is being stopped
                call->state = SyncCall::Running;
            }
            try {
                call->call();
            } catch (...) {
                // Carried back to the worker and raised there.
                call->failure = std::current_exception();
            }
            std::lock_guard lock(call->mutex);
            call->state = SyncCall::Done;
            call->done.notify_all();
        },
        Qt::QueuedConnection);
    std::unique_lock lock(call->mutex);
    call->done.wait(lock, [&] {
        // A stop ends the wait only while the call is still Pending. A running call is always
        // waited for, because the calls refer to the worker's stack.
        return call->state == SyncCall::Done || (call->state == SyncCall::Pending && Terminated());
    });
    const bool ran = call->state == SyncCall::Done;
    if (!ran)
        call->state = SyncCall::Dropped;
    lock.unlock();
    {
        std::lock_guard guard(m_mutex);
        m_call.reset();
    }
    if (call->failure)
        std::rethrow_exception(call->failure);
    // False means the call was dropped; callers then stop.
    return ran;
}

void TTavTokenizerTableThread::addProgress(const QString &Text)
{
    // Each line adds twice its length plus 2: "abc" adds 8.
    Progress += 2 * int64_t(Text.size()) + 2;
}

void TTavTokenizerTableThread::Execute()
{
    TTavTokenizerTable *tk = FTokenizer;
    // Counts FThreadRunning down on every exit, early returns and exceptions included.
    struct Running {
        TTavTokenizerTable *tk;
        ~Running() { --tk->FThreadRunning; }
    } running{tk};
    if (m_lowPriority)
        QThread::currentThread()->setPriority(QThread::LowPriority);

    if (!m_waitForEventName.isEmpty()) {
        TEvent gate(m_waitForEventName, false, false);
        {
            std::lock_guard lock(m_mutex);
            m_gate = &gate;
        }
        // Waits without limit until the named event is set or m_gateCancel is set.
        gate.WaitFor(-1, &m_gateCancel);
        {
            std::lock_guard lock(m_mutex);
            m_gate = nullptr;
        }
        if (m_gateCancel)
            return;   // stopped before the start was given
    }

    const int64_t fileSize = GetFileSize64(FFileName);
    // Counters are reset on the main thread; a dropped call means the thread was stopped.
    if (!Synchronize([&] {
            tk->FRecordCount = 0;
            tk->FLineCount = 0;
            tk->FErrorCount = 0;
            Progress = 0;
            if (tk->OnProgressStart)
                tk->OnProgressStart(this, fileSize + 2);
        }))
        return;

    std::exception_ptr failure;
    try {
        std::unique_ptr<TStreamReader> reader = CreateStreamReader(FFileName, m_encoding);
        const auto reportProgress = [&] {
            return Synchronize([&] {
                if (tk->OnProgress)
                    tk->OnProgress(tk, Progress);
            });
        };
        bool go = true;
        if (!reader->EndOfStream() && m_hasFieldNames) {
            // The names line is the last of the first m_fieldNamesInLine lines. Header lines count
            // in FLineCount, so m_fromLine and m_toLine count from the top of the file.
            for (int i = 0; i < std::max(m_fieldNamesInLine, 1) && !reader->EndOfStream(); ++i) {
                Line = reader->ReadLine();
                ++tk->FLineCount;
            }
            addProgress(Line);
            go = reportProgress();
        }
        if (go && !reader->EndOfStream() && m_hasFieldTypes) {
            Line = reader->ReadLine();
            ++tk->FLineCount;
            addProgress(Line);
            go = reportProgress();
        }
        // Clears any stop left from an earlier run.
        tk->FStop = false;
        while (go && !Terminated() && !reader->EndOfStream() && !tk->FStop) {
            Line = reader->ReadLine();
            const int lineNo = ++tk->FLineCount;
            const bool handOn = (m_fromLine < 1 || lineNo >= m_fromLine) && (m_toLine < 1 || lineNo <= m_toLine);
            bool end = false;
            go = Synchronize([&] {
                if (handOn) {
                    bool ignore = false;
                    if (tk->OnIgnoreLine)
                        tk->OnIgnoreLine(tk, Line, ignore);
                    if (!ignore)
                        tk->Split(Line);
                }
                // Ends at the first recorded error, before this line counts toward progress.
                if (m_abortAtExceptions && tk->FErrorCount > 0) {
                    end = true;
                    return;
                }
                addProgress(Line);
                if (tk->OnProgress)
                    tk->OnProgress(tk, Progress);
                bool cancel = false;
                if (tk->OnCheckCancel)
                    tk->OnCheckCancel(tk, cancel);
                // OnCheckCancel or a stop set during the callbacks ends the loop.
                end = cancel || tk->FStop;
            });
            if (end)
                break;
        }
    } catch (...) {
        // Kept so that OnProgressEnd still runs; raised again after it.
        failure = std::current_exception();
    }
    // Runs after a stop too, unless the call is dropped.
    Synchronize([&] {
        if (tk->OnProgressEnd)
            tk->OnProgressEnd(tk);
    });
    if (failure)
        std::rethrow_exception(failure);
}
