/*
 * Routes message boxes, input boxes and file dialogs through replaceable handlers kept in
 * function-local statics, and converts pipe-separated file filters to Qt's form. Each kind of
 * dialog tries its test handler first, then the window installed at start, and with neither it
 * logs a warning and answers as if cancelled. The Set functions swap in a handler and hand back
 * the previous one, which is what the scope classes restore.
 */
#include "Dialogs.h"

#include <QStringList>
#include <QtGlobal>

namespace {

// A function-local static exists at first use, whatever order other files initialise their statics
// in.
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

// The help context is not passed on, and the caption stays empty.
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
    // Returning the moved-out old handler lets a scope object put it back; an empty h leaves no
    // handler, so requests fall through to the box.
    TMessageDlgHandler old = std::move(handler());
    handler() = std::move(h);
    return old;
}

int ShowMessageRequest(TMessageRequest &Request)
{
    // The request handler sees the whole request and may set Checked; the plain handler gets only
    // text, type and buttons, so caption, lines and check box are dropped there.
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

// ---------------------------------------------------------------- input box

namespace {

TInputQueryHandler &inputQueryHandler()
{
    static TInputQueryHandler h;
    return h;
}

TInputQueryHandler &inputQueryBox()
{
    static TInputQueryHandler b;
    return b;
}

}  // namespace

bool InputQuery(const QString &Caption, const QString &Prompt, QString &Value)
{
    // The answer only reaches Value on OK, whatever the handler does with its copy.
    QString answer = Value;
    bool ok = false;
    // The handler wins over the box; with neither, ok stays false and Value keeps its old text.
    if (inputQueryHandler())
        ok = inputQueryHandler()(Caption, Prompt, answer);
    else if (inputQueryBox())
        ok = inputQueryBox()(Caption, Prompt, answer);
    else
        qWarning("%s", qUtf8Printable(Caption + QStringLiteral(": ") + Prompt));
    if (ok)
        Value = answer;
    return ok;
}

TInputQueryHandler SetInputQueryHandler(TInputQueryHandler Handler)
{
    TInputQueryHandler old = std::move(inputQueryHandler());
    inputQueryHandler() = std::move(Handler);
    return old;
}

void SetInputQueryBox(TInputQueryHandler Box)
{
    inputQueryBox() = std::move(Box);
}

// ---------------------------------------------------------------- open and save dialogs

namespace {

TFileDialogHandler &fileDialogHandler()
{
    static TFileDialogHandler h;
    return h;
}

TFileDialogHandler &fileDialogBox()
{
    static TFileDialogHandler b;
    return b;
}

}  // namespace

// Same order as message requests; with neither, the answer is false, as on cancel.
bool ExecuteFileDialog(const TFileDialogRequest &Request, QString &Chosen)
{
    if (fileDialogHandler())
        return fileDialogHandler()(Request, Chosen);
    if (fileDialogBox())
        return fileDialogBox()(Request, Chosen);
    qWarning("%s", "Kein Dateidialog verfügbar.");
    return false;
}

TFileDialogHandler SetFileDialogHandler(TFileDialogHandler Handler)
{
    TFileDialogHandler old = std::move(fileDialogHandler());
    fileDialogHandler() = std::move(Handler);
    return old;
}

void SetFileDialogBox(TFileDialogHandler Box)
{
    fileDialogBox() = std::move(Box);
}

// Example: "Text (*.txt)|*.txt;*.csv|Alle (*.*)|*.*" gives "Text (*.txt *.csv);;Alle (*)", since
// each description loses its own parentheses and gets the patterns in new ones.
QString FileFilterToQt(const QString &Filter)
{
    const QStringList parts = Filter.split(u'|');
    QStringList out;
    // A last description without patterns is skipped; an empty Filter splits into one part and
    // yields an empty string.
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        const QString desc = parts[i].trimmed();
        QString patterns = parts[i + 1].trimmed();
        patterns.replace(u';', u' ');
        if (patterns == QLatin1String("*.*"))
            patterns = QStringLiteral("*");
        // Qt reads the patterns from the last parentheses of an entry.
        out << (desc.endsWith(u')') && desc.contains(u'(') ? desc.left(desc.lastIndexOf(u'(')).trimmed() : desc) +
                   QStringLiteral(" (") + patterns + u')';
    }
    return out.join(QStringLiteral(";;"));
}
