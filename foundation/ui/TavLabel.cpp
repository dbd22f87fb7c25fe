/*
 * Implements a hyperlink-style label that switches between a normal and a hover font on mouse
 * enter and leave. A left click runs OnClick and, optionally, a command, and the label can offer a
 * copy menu. It filters its parent's events, so a parent font change copies the parent's family
 * and size into both fonts, and WatchParent moves that filter whenever the label is reparented.
 * ApplyFont is the one path that sets font and colour, and it blocks parent-font adoption while it
 * runs.
 */
#include "TavLabel.h"

#include "foundation/TavUtilShell.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QUrl>

namespace {

TTavFont linkFont(const QFont &base, TColor color)
{
    QFont f = base;
    f.setUnderline(true);
    return {f, color};
}

} // namespace

TTavLabel::TTavLabel(QWidget *parent) : TTavLabel(QString(), parent) {}

TTavLabel::TTavLabel(const QString &Caption, QWidget *parent) : QLabel(Caption, parent)
{
    // Both fonts start as the underlined current font, the normal one dark blue and the hover one
    // bright blue.
    FFontNormal = linkFont(font(), RGB(0, 0, 128));
    FFontHover = linkFont(font(), RGB(0, 0, 255));
    setCursor(Qt::PointingHandCursor);
    ApplyFont(FFontNormal);
    WatchParent();
}

TTavLabel::~TTavLabel()
{
    // Removing the filter stops the parent from calling into a destroyed label.
    if (FWatchedParent)
        FWatchedParent->removeEventFilter(this);
}

TTavFont TTavLabel::CurrentFont() const
{
    return {font(), QColorToColor(palette().color(QPalette::WindowText))};
}

void TTavLabel::ApplyFont(const TTavFont &Font)
{
    // Our own font changes are no parent font to adopt.
    const bool allowed = AllowFontChange;
    AllowFontChange = false;
    setFont(Font.Font);
    QPalette pal = palette();
    pal.setColor(QPalette::WindowText, ColorToQColor(Font.Color));
    setPalette(pal);
    // Restoring the previous value rather than true keeps an outer ApplyFont's block in place.
    AllowFontChange = allowed;
}

void TTavLabel::PaintFontHover()
{
    ApplyFont(FFontHover);
    update();
}

void TTavLabel::PaintFontNormal()
{
    ApplyFont(FFontNormal);
    update();
}

void TTavLabel::RefreshFont()
{
    ApplyFont(FFontNormal);
}

void TTavLabel::SetHover(bool Value)
{
    FHover = Value;
    // Reapplying the normal font ends any hover look shown at the moment.
    ApplyFont(FFontNormal);
}

void TTavLabel::SetFontNormal(const TTavFont &Value)
{
    FFontNormal = Value;
    ApplyFont(FFontNormal);
    update();
}

void TTavLabel::SetParentFontFix(bool Value)
{
    FParentFontFix = Value;
    if (FParentFontFix)
        AssignParentFont();
}

void TTavLabel::AssignParentFont()
{
    if (!FParentFontFix || !AllowFontChange || !parentWidget())
        return;
    const QFont parentFont = parentWidget()->font();
    for (TTavFont *f : {&FFontNormal, &FFontHover}) {
        f->Font.setFamilies(parentFont.families());
        // pointSizeF is not positive when the parent's size is given in pixels, so the pixel size
        // is copied instead.
        if (parentFont.pointSizeF() > 0)
            f->Font.setPointSizeF(parentFont.pointSizeF());
        else
            f->Font.setPixelSize(parentFont.pixelSize());
    }
    // Name and size from the parent; colour and style stay those of the normal font.
    ApplyFont(FFontNormal);
}

void TTavLabel::WatchParent()
{
    // Moves the filter from the old parent to the new one; it is called from the constructor and
    // on ParentChange.
    if (FWatchedParent == parentWidget())
        return;
    if (FWatchedParent)
        FWatchedParent->removeEventFilter(this);
    FWatchedParent = parentWidget();
    if (FWatchedParent)
        FWatchedParent->installEventFilter(this);
}

bool TTavLabel::event(QEvent *Event)
{
    if (Event->type() == QEvent::ParentChange)
        WatchParent();
    return QLabel::event(Event);
}

bool TTavLabel::eventFilter(QObject *Watched, QEvent *Event)
{
    if (Watched == FWatchedParent && Event->type() == QEvent::FontChange)
        AssignParentFont();
    return QLabel::eventFilter(Watched, Event);
}

void TTavLabel::enterEvent(QEnterEvent *Event)
{
    if (FHover)
        PaintFontHover();
    if (OnMouseEnter)
        OnMouseEnter(this);
    QLabel::enterEvent(Event);
}

void TTavLabel::leaveEvent(QEvent *Event)
{
    if (FHover)
        PaintFontNormal();
    if (OnMouseExit)
        OnMouseExit(this);
    QLabel::leaveEvent(Event);
}

void TTavLabel::mousePressEvent(QMouseEvent *Event)
{
    if (Event->button() == Qt::LeftButton)
        FPressed = true;
    QLabel::mousePressEvent(Event);
}

void TTavLabel::mouseReleaseEvent(QMouseEvent *Event)
{
    // A click needs a left press on the label and a left release still inside it; FPressed is
    // cleared either way.
    const bool click = FPressed && Event->button() == Qt::LeftButton && rect().contains(Event->position().toPoint());
    FPressed = false;
    QLabel::mouseReleaseEvent(Event);
    if (click)
        Click();
}

void TTavLabel::Click()
{
    // OnClick runs before the command.
    if (OnClick)
        OnClick(this);
    if (CommandEnabled)
        ExecuteCmd();
}

void TTavLabel::ExecuteCmd()
{
    const QString cmd = Command.isEmpty() ? text() : Command;
    // Addresses of any scheme ("mailto:" too) go to the desktop as they are;
    // the command routine would look for "mailto:..." as a file.
    const QUrl url(cmd, QUrl::StrictMode);
    // A one-letter scheme is a drive, so "C:\tools\x.exe" goes to RunCmd, while "mailto:..." goes
    // to ShellOpenUrl.
    if (url.isValid() && url.scheme().size() > 1 && !url.scheme().contains(u'/'))
        ShellOpenUrl(url);
    else
        RunCmd(cmd);
}

void TTavLabel::SetCopyMenu(bool Value)
{
    // Any old menu is destroyed first; a new one is made only when switched on and
    // AllowCreatePopMen allows it.
    FCopyMenu.reset();
    if (!Value || !AllowCreatePopMen())
        return;
    FCopyMenu = std::make_unique<QMenu>();
    QAction *copy = FCopyMenu->addAction(FCopyMenuCaption.isEmpty() ? QStringLiteral("Kopieren") : FCopyMenuCaption);
    // The text is read when the action fires, so the copy follows caption changes.
    connect(copy, &QAction::triggered, this, [this] { QApplication::clipboard()->setText(text()); });
}

void TTavLabel::SetCopyMenuCaption(const QString &Value)
{
    FCopyMenuCaption = Value;
    // Renames the live menu's first action; an empty caption falls back to the default.
    if (FCopyMenu && !FCopyMenu->actions().isEmpty())
        FCopyMenu->actions().first()->setText(Value.isEmpty() ? QStringLiteral("Kopieren") : Value);
}

void TTavLabel::contextMenuEvent(QContextMenuEvent *Event)
{
    if (FCopyMenu) {
        // Shows the menu at the mouse position and does not pass the event on.
        FCopyMenu->popup(Event->globalPos());
        return;
    }
    QLabel::contextMenuEvent(Event);
}
