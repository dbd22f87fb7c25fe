// Pieces the wizard pages build their controls from.
#pragma once

#include <QString>

#include <functional>

class QAction;
class QKeyEvent;
class QObject;
class QPushButton;
class QScrollArea;
class QWidget;

template <class TWidget>
TWidget *Named(TWidget *Widget, const char *Name)
{
    Widget->setObjectName(QLatin1String(Name));
    return Widget;
}

// Creates Action (owned by Owner) with its caption and hint.
QAction *NewPageAction(QObject *Owner, QAction *&Action, const char *Name, const QString &Caption,
                       const QString &Hint = QString());

// Button runs Action and follows its caption, hint and enabled state.
void BindActionButton(QAction *Action, QPushButton *Button);
QPushButton *NewActionButton(QAction *Action, const char *Name);

// The keys of the pages' lists; a key without a handler is left to the list.
struct TListKeys {
    std::function<void()> Delete{}, SelectAll{}, Down{}, Up{};  // Delete, Ctrl+A, "+", "-"
};
// True when the key was one of them and handled.
bool HandleListKey(QKeyEvent *Event, const TListKeys &Keys);

// An options panel in its page's scroll box: centred while the page is larger,
// scrollable while it is smaller.
void CentreInScrollBox(QWidget *Panel, QScrollArea *Box);
