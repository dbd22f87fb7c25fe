// Message boxes go through one replaceable handler, so tests can answer them
// and the program never blocks in a box nobody sees.
#pragma once

#include <QString>
#include <functional>

enum TMsgDlgType { mtWarning, mtError, mtInformation, mtConfirmation, mtCustom };

enum TMsgDlgBtn {
    mbYes, mbNo, mbOK, mbCancel, mbAbort, mbRetry, mbIgnore, mbAll, mbNoToAll, mbYesToAll, mbHelp, mbClose
};
using TMsgDlgButtons = unsigned;
constexpr TMsgDlgButtons MsgDlgBtn(TMsgDlgBtn b) { return 1u << unsigned(b); }
constexpr TMsgDlgButtons mbYesNo = MsgDlgBtn(mbYes) | MsgDlgBtn(mbNo);
constexpr TMsgDlgButtons mbYesNoCancel = mbYesNo | MsgDlgBtn(mbCancel);
constexpr TMsgDlgButtons mbOKCancel = MsgDlgBtn(mbOK) | MsgDlgBtn(mbCancel);
constexpr TMsgDlgButtons mbOKOnly = MsgDlgBtn(mbOK);

// Modal results.
enum TModalResult {
    mrNone = 0, mrOk = 1, mrCancel = 2, mrAbort = 3, mrRetry = 4, mrIgnore = 5, mrYes = 6, mrNo = 7,
    mrClose = 8, mrHelp = 9, mrAll = 12, mrNoToAll = 13, mrYesToAll = 14
};

struct TMessageRequest {
    QString Msg;
    QString Caption;  // empty: the caption of the box's kind ("Warnung", "Fehler", ...)
    TMsgDlgType DlgType = mtInformation;
    TMsgDlgButtons Buttons = mbOKOnly;
};

// Returns a modal result.
using TMessageHandler = std::function<int(const TMessageRequest &)>;

// Installs a handler and returns the one it replaces; an empty handler puts
// back the default, which shows a modal QMessageBox.
TMessageHandler SetMessageHandler(TMessageHandler Handler);

// Replaces the handler for the life of the object (tests).
class TMessageHandlerScope {
public:
    explicit TMessageHandlerScope(TMessageHandler Handler) : m_previous(SetMessageHandler(std::move(Handler))) {}
    ~TMessageHandlerScope() { SetMessageHandler(std::move(m_previous)); }
    TMessageHandlerScope(const TMessageHandlerScope &) = delete;
    TMessageHandlerScope &operator=(const TMessageHandlerScope &) = delete;

private:
    TMessageHandler m_previous;
};

int MessageDlg(const QString &Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons, const QString &Caption = QString());
// Confirmation box with Yes and No; true for Yes.
bool ConfirmDlg(const QString &Msg);
void ErrorDlg(const QString &Msg);
void WarningDlg(const QString &Msg);
void InfoDlg(const QString &Msg);

// The box the default handler shows (also for callers that extend it).
int ShowMessageBox(const TMessageRequest &Request);
