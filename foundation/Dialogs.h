// The standard message box, behind a replaceable handler so tests can answer it.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>

enum TMsgDlgType { mtWarning, mtError, mtInformation, mtConfirmation, mtCustom };

enum TMsgDlgBtn {
    mbYes, mbNo, mbOK, mbCancel, mbAbort, mbRetry, mbIgnore, mbAll, mbNoToAll, mbYesToAll, mbHelp, mbClose
};

// A set of buttons: bit (1 << TMsgDlgBtn).
using TMsgDlgButtons = unsigned;
constexpr TMsgDlgButtons MsgBtn(TMsgDlgBtn b) { return 1u << unsigned(b); }
template <typename... B>
constexpr TMsgDlgButtons MsgBtns(B... b) { return (MsgBtn(b) | ...); }
// The runtime's common button sets.
constexpr TMsgDlgButtons mbOKOnly = MsgBtn(mbOK);
constexpr TMsgDlgButtons mbOKCancel = MsgBtns(mbOK, mbCancel);
constexpr TMsgDlgButtons mbYesNo = MsgBtns(mbYes, mbNo);
constexpr TMsgDlgButtons mbYesNoCancel = MsgBtns(mbYes, mbNo, mbCancel);
constexpr TMsgDlgButtons mbAbortRetryIgnore = MsgBtns(mbAbort, mbRetry, mbIgnore);

// Modal results.
enum : int {
    mrNone = 0, mrOk = 1, mrCancel = 2, mrAbort = 3, mrRetry = 4, mrIgnore = 5, mrYes = 6, mrNo = 7,
    mrClose = 8, mrHelp = 9, mrTryAgain = 10, mrContinue = 11, mrAll = 12, mrNoToAll = 13, mrYesToAll = 14
};

using TMessageDlgHandler = std::function<int(const QString &msg, TMsgDlgType type, TMsgDlgButtons buttons)>;

// Shows a modal box and returns the modal result of the button pressed
// (mrCancel when the box is closed otherwise).
int MessageDlg(const QString &Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons, int HelpCtx = 0);

// The same box under its own caption (empty: the caption of the box's kind).
int MessageDlgCaption(const QString &Caption, const QString &Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons);

// Replaces the box (an empty handler restores it); returns the previous handler.
TMessageDlgHandler SetMessageDlgHandler(TMessageDlgHandler handler);

// One box with everything it may show: every message box of the program is such a request.
struct TMessageRequest {
    QString Caption;  // empty: the caption of the box's kind
    QString Text;
    TMsgDlgType Type = mtInformation;
    TMsgDlgButtons Buttons = mbOKOnly;
    int HelpCtx = 0;
    // A read-only list of Lines under the text.
    bool ShowLines = false;
    QStringList Lines;
    // A check box under the text when not empty; Checked goes in as its state
    // and comes back as the user left it.
    QString CheckBoxCaption;
    bool Checked = false;
};

// Asks with the request handler, else the plain handler (which leaves Checked
// as it is), else the installed window; the modal result.
int ShowMessageRequest(TMessageRequest &Request);

// Takes every request before the plain handler (tests); returns the previous one.
using TMessageRequestHandler = std::function<int(TMessageRequest &Request)>;
TMessageRequestHandler SetMessageRequestHandler(TMessageRequestHandler handler);

// The window that asks when no handler is set; foundation/ui installs it at
// program start. With neither, the message goes to the log and the answer is mrCancel.
using TMessageDlgBox = std::function<int(TMessageRequest &Request)>;
void SetMessageDlgBox(TMessageDlgBox box);

class TMessageRequestHandlerScope {
public:
    explicit TMessageRequestHandlerScope(TMessageRequestHandler handler)
        : m_previous(SetMessageRequestHandler(std::move(handler)))
    {
    }
    ~TMessageRequestHandlerScope() { SetMessageRequestHandler(std::move(m_previous)); }
    TMessageRequestHandlerScope(const TMessageRequestHandlerScope &) = delete;
    TMessageRequestHandlerScope &operator=(const TMessageRequestHandlerScope &) = delete;

private:
    TMessageRequestHandler m_previous;
};

// Replaces the box for the life of the object (tests).
class TMessageDlgHandlerScope {
public:
    explicit TMessageDlgHandlerScope(TMessageDlgHandler handler) : m_previous(SetMessageDlgHandler(std::move(handler))) {}
    ~TMessageDlgHandlerScope() { SetMessageDlgHandler(std::move(m_previous)); }
    TMessageDlgHandlerScope(const TMessageDlgHandlerScope &) = delete;
    TMessageDlgHandlerScope &operator=(const TMessageDlgHandlerScope &) = delete;

private:
    TMessageDlgHandler m_previous;
};

// ---------------------------------------------------------------- input box

// Asks for one line of text under Caption with Prompt, prefilled with Value.
// True on OK with Value holding the text; false (Value untouched) otherwise.
bool InputQuery(const QString &Caption, const QString &Prompt, QString &Value);

using TInputQueryHandler = std::function<bool(const QString &Caption, const QString &Prompt, QString &Value)>;
// Replaces the box (tests; an empty handler restores it); returns the previous handler.
TInputQueryHandler SetInputQueryHandler(TInputQueryHandler Handler);
// The widget box, installed by the program at start (foundation/ui). With
// neither, the prompt goes to the log and the answer is Cancel.
void SetInputQueryBox(TInputQueryHandler Box);

// Replaces the box for the life of the object (tests).
class TInputQueryHandlerScope {
public:
    explicit TInputQueryHandlerScope(TInputQueryHandler handler) : m_previous(SetInputQueryHandler(std::move(handler))) {}
    ~TInputQueryHandlerScope() { SetInputQueryHandler(std::move(m_previous)); }
    TInputQueryHandlerScope(const TInputQueryHandlerScope &) = delete;
    TInputQueryHandlerScope &operator=(const TInputQueryHandlerScope &) = delete;

private:
    TInputQueryHandler m_previous;
};

// ---------------------------------------------------------------- open and save dialogs

struct TFileDialogRequest {
    bool Save = false;
    QString Title;
    QString Filter;         // Qt's form: "Text (*.txt *.csv);;Alle Dateien (*)"
    QString DefaultSuffix;  // without the dot
    QString Directory;
    QString FileName;       // name part proposed
};

// Answers true with the chosen file, false when cancelled.
using TFileDialogHandler = std::function<bool(const TFileDialogRequest &request, QString &chosen)>;

// Shows the open or save dialog (a save dialog asks before overwriting).
bool ExecuteFileDialog(const TFileDialogRequest &Request, QString &Chosen);
// Replaces the dialog (tests; an empty handler restores it); returns the previous handler.
TFileDialogHandler SetFileDialogHandler(TFileDialogHandler Handler);
// The widget dialog, installed by the program at start (foundation/ui).
void SetFileDialogBox(TFileDialogHandler Box);
// The filter form "Text (*.txt)|*.txt|Alle (*.*)|*.*" in Qt's form.
QString FileFilterToQt(const QString &Filter);
