/*
 * Builds the pieces the wizard pages share: named actions, push buttons kept in step with an
 * action, a key dispatcher for list controls, and centring of a panel inside a scroll area's inner
 * widget. A bound button passes its clicks to the action and copies the action's text, hint and
 * enabled state whenever the action changes.
 */
#include "MainPageParts.h"

#include "foundation/ui/TavUtilControls.h"

#include <QAction>
#include <QKeyEvent>
#include <QPushButton>
#include <QScrollArea>

#include <algorithm>

QAction *NewPageAction(QObject *Owner, QAction *&Action, const char *Name, const QString &Caption,
                       const QString &Hint)
{
    Action = new QAction(Caption, Owner);
    Action->setObjectName(QLatin1String(Name));
    if (!Hint.isEmpty())
        Action->setToolTip(Hint);
    return Action;
}

void BindActionButton(QAction *Action, QPushButton *Button)
{
    auto follow = [Action, Button] {
        Button->setText(Action->text());
        // Without a hint of its own an action's tool tip is its text: the button needs none then.
        Button->setToolTip(Action->toolTip() == Action->text() ? QString() : Action->toolTip());
        Button->setEnabled(Action->isEnabled());
    };
    // Runs once now so the button starts in step, then again on every changed signal from the
    // action.
    follow();
    QObject::connect(Button, &QPushButton::clicked, Action, &QAction::trigger);
    QObject::connect(Action, &QAction::changed, Button, follow);
}

QPushButton *NewActionButton(QAction *Action, const char *Name)
{
    auto *b = new QPushButton;
    b->setObjectName(QLatin1String(Name));
    BindActionButton(Action, b);
    return b;
}

bool HandleListKey(QKeyEvent *Event, const TListKeys &Keys)
{
    const std::function<void()> *handler = nullptr;
    if (Event->key() == Qt::Key_Delete && Event->modifiers() == Qt::NoModifier)
        handler = &Keys.Delete;
    else if (Event->matches(QKeySequence::SelectAll))
        handler = &Keys.SelectAll;
    else if (Event->text() == QLatin1String("+"))
        handler = &Keys.Down;
    else if (Event->text() == QLatin1String("-"))
        handler = &Keys.Up;
    // An unmatched key and an empty std::function both return false, which leaves the key to the
    // list's own handling.
    if (!handler || !*handler)
        return false;
    (*handler)();
    return true;
}

void CentreInScrollBox(QWidget *Panel, QScrollArea *Box)
{
    if (!Panel || !Box)
        return;
    Panel->adjustSize();
    QWidget *area = Box->widget();
    const QSize view = Box->viewport()->size();
    // The inner widget is at least the viewport's size, so a smaller panel has room to be centred
    // and a larger one makes the area scroll.
    area->resize(std::max(view.width(), Panel->width()), std::max(view.height(), Panel->height()));
    CTRL_AlignCM(Panel, area, 33, 8);
}
