#include "Dialogs.h"

#include <QtGlobal>

namespace {

TMessageDlgHandler &handler()
{
    static TMessageDlgHandler h;
    return h;
}

TMessageDlgBox &box()
{
    static TMessageDlgBox b;
    return b;
}

int ask(const QString &caption, const QString &msg, TMsgDlgType type, TMsgDlgButtons buttons)
{
    if (handler())
        return handler()(msg, type, buttons);
    if (box())
        return box()(caption, msg, type, buttons);
    // No window to ask in: the message is not lost, and the answer is the closed box's.
    qWarning("%s", qUtf8Printable(msg));
    return mrCancel;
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

void SetMessageDlgBox(TMessageDlgBox b)
{
    box() = std::move(b);
}
