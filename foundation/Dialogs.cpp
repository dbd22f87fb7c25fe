#include "Dialogs.h"

#include <QtGlobal>

namespace {

TMessageDlgHandler &handler()
{
    static TMessageDlgHandler h;
    return h;
}

TMessageRequestHandler &requestHandler()
{
    static TMessageRequestHandler h;
    return h;
}

TMessageDlgBox &box()
{
    static TMessageDlgBox b;
    return b;
}

int ask(const QString &caption, const QString &msg, TMsgDlgType type, TMsgDlgButtons buttons)
{
    TMessageRequest r;
    r.Caption = caption;
    r.Text = msg;
    r.Type = type;
    r.Buttons = buttons;
    return ShowMessageRequest(r);
}

} // namespace

int MessageDlg(const QString &Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons, int)
{
    return ask(QString(), Msg, DlgType, Buttons);
}

int MessageDlgCaption(const QString &Caption, const QString &Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons)
{
    return ask(Caption, Msg, DlgType, Buttons);
}

TMessageDlgHandler SetMessageDlgHandler(TMessageDlgHandler h)
{
    TMessageDlgHandler old = std::move(handler());
    handler() = std::move(h);
    return old;
}

int ShowMessageRequest(TMessageRequest &Request)
{
    if (requestHandler())
        return requestHandler()(Request);
    if (handler())
        return handler()(Request.Text, Request.Type, Request.Buttons);
    if (box())
        return box()(Request);
    // No window to ask in: the message is not lost, and the answer is the closed box's.
    qWarning("%s", qUtf8Printable(Request.Text));
    return mrCancel;
}

TMessageRequestHandler SetMessageRequestHandler(TMessageRequestHandler h)
{
    TMessageRequestHandler old = std::move(requestHandler());
    requestHandler() = std::move(h);
    return old;
}

void SetMessageDlgBox(TMessageDlgBox b)
{
    box() = std::move(b);
}
