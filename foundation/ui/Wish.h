// The feedback window: a way to the rating page and to the maker's contact data.
#pragma once

#include <QDialog>
#include <functional>

class QLabel;
class QPushButton;

// What the feedback window needs.
struct TWishData {
    QString AppName;
    // The feedback page, "%s" standing for the program ID.
    QString FeedbackURL;
    QString ProgID;
    // Shows the about box; empty when there is none.
    std::function<void()> ShowAboutDlg;
};

class TWishDlg : public QDialog {
    Q_OBJECT
public:
    explicit TWishDlg(QWidget *parent = nullptr);

    TWishData Data;

    QLabel *Image1;
    QLabel *lLike;
    QLabel *lFeedback;
    QPushButton *btnFeedback;
    QPushButton *btnContact;
    QPushButton *btnClose;

    // The rating page of this program.
    QString FeedbackAddress() const;
    void OpenFeedback();
    void Contact();

protected:
    void showEvent(QShowEvent *Event) override;
    bool eventFilter(QObject *Watched, QEvent *Event) override;
};
