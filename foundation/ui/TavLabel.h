// A hyperlink label: a normal and a hover font, an optional "copy" menu and a
// shell command run on click.
#pragma once

#include "TavFont.h"

#include <QLabel>
#include <functional>
#include <memory>

class QMenu;

class TTavLabel : public QLabel {
    Q_OBJECT
public:
    using TNotifyEvent = std::function<void(QObject *Sender)>;

    explicit TTavLabel(QWidget *parent = nullptr);
    explicit TTavLabel(const QString &Caption, QWidget *parent = nullptr);
    ~TTavLabel() override;

    bool CopyMenu() const { return FCopyMenu != nullptr; }
    void SetCopyMenu(bool Value);
    QString CopyMenuCaption() const { return FCopyMenuCaption; }
    void SetCopyMenuCaption(const QString &Value);
    bool Hover() const { return FHover; }
    void SetHover(bool Value);
    const TTavFont &FontNormal() const { return FFontNormal; }
    void SetFontNormal(const TTavFont &Value);
    const TTavFont &FontHover() const { return FFontHover; }
    void SetFontHover(const TTavFont &Value) { FFontHover = Value; }
    // The font and colour the label shows now.
    TTavFont CurrentFont() const;
    QString Command;
    bool CommandEnabled = false;
    bool ParentFontFix() const { return FParentFontFix; }
    void SetParentFontFix(bool Value);

    TNotifyEvent OnClick;
    TNotifyEvent OnMouseEnter;
    TNotifyEvent OnMouseExit;

    // Runs the command, or the caption when the command is empty, through the shell.
    void ExecuteCmd();
    // Applies the normal font (after the owner has set the properties).
    void RefreshFont();
    // The copy menu, when switched on.
    QMenu *PopupMenu() const { return FCopyMenu.get(); }

protected:
    virtual bool AllowCreatePopMen() { return true; }
    virtual void PaintFontHover();
    virtual void PaintFontNormal();
    void Click();

    void enterEvent(QEnterEvent *Event) override;
    void leaveEvent(QEvent *Event) override;
    void mousePressEvent(QMouseEvent *Event) override;
    void mouseReleaseEvent(QMouseEvent *Event) override;
    void contextMenuEvent(QContextMenuEvent *Event) override;
    bool eventFilter(QObject *Watched, QEvent *Event) override;
    bool event(QEvent *Event) override;

private:
    void ApplyFont(const TTavFont &Font);
    void AssignParentFont();
    void WatchParent();

    std::unique_ptr<QMenu> FCopyMenu;
    QString FCopyMenuCaption;
    bool FHover = true;
    TTavFont FFontNormal;
    TTavFont FFontHover;
    bool FParentFontFix = true;
    bool AllowFontChange = true;
    bool FPressed = false;
    QWidget *FWatchedParent = nullptr;
};
