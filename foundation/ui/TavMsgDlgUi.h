// The message box with a read-only list of lines under its text.
#pragma once

#include "foundation/Dialogs.h"

#include <QDialog>
#include <QStringList>
#include <vector>

class QLabel;
class QPlainTextEdit;
class QPushButton;

class TTavMessageDlgForm : public QDialog {
    Q_OBJECT
public:
    TTavMessageDlgForm(const TMessageRequest &Request, QWidget *parent = nullptr);

    QLabel *Image;
    QLabel *Message;
    QPlainTextEdit *Memo;
    std::vector<std::pair<QPushButton *, int>> Buttons;
    // The box's height before the list was added.
    int BoxHeightWithoutMemo = 0;
};

// Shows the box modally; the modal result of the button pressed (mrCancel when closed otherwise).
int ShowTavMessageDlgBox(TMessageRequest &Request);
// A standard box with a check box under its text; Checked comes back unless the result is cancel or abort.
int ShowTavMessageDlgCbBox(TMessageRequest &Request);
