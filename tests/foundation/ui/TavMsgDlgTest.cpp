/*
 * Shows real message boxes and answers them from a zero-delay timer that runs once the modal loop
 * has started, then checks the answer, the box's layout and the check box result. A test helper
 * installs the widget dialogs with a 13-pixel font and restores the font afterwards. The last test
 * replaces the dialogs with handlers and checks what they receive.
 */
#include "foundation/TavMsgDlg.h"
#include "foundation/ui/DialogsUi.h"
#include "foundation/ui/TavMsgDlgUi.h"
#include "foundation/ui/TavUtilControls.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QTimer>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>

namespace {

void later(std::function<void()> Fn)
{
    // The callback runs from the event loop, which is only spinning inside the modal dialog, so it
    // finds that dialog as the active modal widget.
    QTimer::singleShot(0, qApp, std::move(Fn));
}

void click(QWidget *box, const QString &caption)
{
    // Matches the button text exactly, mnemonic ampersand included.
    for (QAbstractButton *b : box->findChildren<QAbstractButton *>()) {
        if (b->text() == caption) {
            b->click();
            return;
        }
    }
    ADD_FAILURE() << "no button " << caption.toStdString();
}

QStringList lines(int n)
{
    QStringList l;
    for (int i = 0; i < n; ++i)
        l << QStringLiteral("/home/user/Ordner %1").arg(i);
    return l;
}

// The program's boxes, with a 13-pixel font.
struct WidgetBoxes {
    // Kept so the destructor can put the application font back.
    QFont saved = QApplication::font();
    WidgetBoxes()
    {
        InstallWidgetDialogs();
        QFont f = saved;
        f.setPixelSize(13);
        QApplication::setFont(f);
    }
    ~WidgetBoxes() { QApplication::setFont(saved); }
};

} // namespace

TEST(TavMessageDlg, ListHeightFollowsTheLines)
{
    WidgetBoxes boxes;
    QRect workArea;
    GetWorkArea(nullptr, workArea);
    for (int n : {3, 500}) {
        int memoHeight = 0, boxHeight = 0, boxWidth = 0, memoWidth = 0, memoLeft = 0, withoutMemo = 0;
        QString memoText;
        later([&] {
            auto *form = qobject_cast<TTavMessageDlgForm *>(QApplication::activeModalWidget());
            ASSERT_NE(form, nullptr);
            memoHeight = form->Memo->height();
            memoWidth = form->Memo->width();
            memoLeft = form->Memo->x();
            memoText = form->Memo->toPlainText();
            boxHeight = form->height();
            withoutMemo = form->BoxHeightWithoutMemo;
            boxWidth = form->width();
            EXPECT_TRUE(form->Memo->isReadOnly());
            EXPECT_EQ(form->Memo->lineWrapMode(), QPlainTextEdit::NoWrap);
            EXPECT_EQ(form->Memo->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
            EXPECT_EQ(form->Memo->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
            click(form, QStringLiteral("OK"));
        });
        // The 500-line list checks the cap. With a 1000-pixel work area and 200 pixels for the
        // rest of the box, the list gets lround(0.6 × 800) = 480.
        const int result = TavMessageDlg(QStringLiteral("Diese Ordner wurden nicht hinzugefügt:"), mtWarning,
                                         mbOKOnly, 0, lines(n));
        EXPECT_EQ(result, mrOk);
        EXPECT_EQ(memoText, lines(n).join(u'\n'));
        EXPECT_GE(boxWidth, 500);
        // The list is centred, with equal margins on both sides.
        EXPECT_EQ(memoWidth, boxWidth - 2 * memoLeft);
        EXPECT_GT(boxHeight, withoutMemo + memoHeight);
        // For three lines the expected height is four 14-pixel rows plus the scroll bar thickness
        // plus 4, never below 80. For many lines it is 60 percent of the work area left over
        // beside the rest of the box.
        if (n == 3)
            EXPECT_EQ(memoHeight, std::max(80, 4 * 14 + GetScrollBarThickness() + 4));
        else
            EXPECT_EQ(memoHeight, std::max(80, int(std::lround(0.6 * (workArea.height() - withoutMemo)))));
    }
}

TEST(TavMessageDlg, CheckBoxComesBackUnlessCancelled)
{
    WidgetBoxes boxes;
    // Yes and No hand back the ticked box; Cancel reports it unticked even though it was ticked.
    struct Case {
        const char *button;
        bool tick;
        int result;
        bool checked;
    } cases[] = {
        {"&Ja", true, mrYes, true},
        {"&Nein", true, mrNo, true},
        {"Abbrechen", true, mrCancel, false},
    };
    for (const Case &c : cases) {
        bool checked = false;
        later([&] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            ASSERT_NE(box->checkBox(), nullptr);
            EXPECT_EQ(box->checkBox()->text(), QStringLiteral("Nicht mehr anzeigen"));
            if (c.tick)
                box->checkBox()->setChecked(true);
            click(box, QString::fromUtf8(c.button));
        });
        const int result = TavMessageDlgCb(QStringLiteral("Programm beenden?"), mtConfirmation, mbYesNoCancel, 0,
                                           QStringLiteral("Nicht mehr anzeigen"), checked);
        EXPECT_EQ(result, c.result) << c.button;
        EXPECT_EQ(checked, c.checked) << c.button;
    }
}

TEST(TavMessageDlg, HandlersSeeTheWholeRequest)
{
    std::vector<TMessageRequest> seen;
    {
        TMessageRequestHandlerScope scope([&](TMessageRequest &r) {
            seen.push_back(r);
            // The handler's change to Checked reaches the caller, yet the stored copy shows the
            // value from before the change.
            r.Checked = true;
            return mrYes;
        });
        bool checked = false;
        EXPECT_EQ(TavMessageDlgCb(QStringLiteral("Programm beenden?"), mtConfirmation, mbYesNo, 0,
                                  QStringLiteral("Nicht mehr anzeigen"), checked),
                  mrYes);
        EXPECT_TRUE(checked);
        EXPECT_EQ(TavMessageDlg(QStringLiteral("Probleme"), mtError, mbOKOnly, 0, lines(2)), mrYes);
        EXPECT_EQ(MessageDlg(QStringLiteral("Einfach"), mtInformation, mbOKOnly), mrYes);
    }
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].CheckBoxCaption, QStringLiteral("Nicht mehr anzeigen"));
    EXPECT_FALSE(seen[0].Checked);
    EXPECT_EQ(seen[1].Lines, lines(2));
    // A box with a line list marks ShowLines; a plain message does not.
    EXPECT_TRUE(seen[1].ShowLines);
    EXPECT_EQ(seen[2].Text, QStringLiteral("Einfach"));
    EXPECT_FALSE(seen[2].ShowLines);

    // The plain handler answers every kind of box and leaves the check box alone.
    TMessageDlgHandlerScope plain([](const QString &, TMsgDlgType, TMsgDlgButtons) { return mrNo; });
    bool checked = true;
    EXPECT_EQ(TavMessageDlgCb(QStringLiteral("?"), mtConfirmation, mbYesNo, 0, QStringLiteral("x"), checked), mrNo);
    EXPECT_TRUE(checked);
    EXPECT_EQ(TavMessageDlg(QStringLiteral("?"), mtError, mbOKOnly, 0, lines(1)), mrNo);
}
