// The window that shows while a scan runs and lets the user cancel it. The
// listing drives it only through this interface; the program's window
// implements it, tests put in their own.
#pragma once

#include <QString>
#include <functional>

class QWidget;

class TScanProgress {
public:
    using TCancelEvent = std::function<void(TScanProgress *Sender)>;

    virtual ~TScanProgress() = default;

    // The heading of the window (empty: its default).
    virtual QString Title() const = 0;
    virtual void SetTitle(const QString &Value) = 0;
    // The named event the window sets when it first shows; the scan thread
    // waits for it before it walks the first folder.
    virtual QString SetEventName() const = 0;
    virtual void SetEventName(const QString &Value) = 0;

    // The caption above the bar and the operation line; main thread only.
    virtual void MainCaption(const QString &Text) = 0;
    virtual void OpCaption(const QString &Text) = 0;

    // Without a parent the window shows modally and the call returns once it
    // has closed; with one it shows modeless and the parent is disabled.
    virtual void Show(QWidget *ParentForm, bool ResetPos) = 0;
    // Ends the window without a question; does nothing when none shows.
    virtual void Close() = 0;

    // Fired when the window closes after the user confirmed the cancel.
    TCancelEvent OnCancel;
};
