/*
 * Builds message dialogs. TTavMessageDlgForm lays out an icon, a wrapped message, a row of buttons
 * and a read-only list of lines by hand, in dialog units of its font, and each button ends it with
 * done(result). ShowTavMessageDlgBox runs that form modally. ShowTavMessageDlgCbBox instead uses a
 * QMessageBox with a check box and writes the box's state back into the request.
 */
#include "TavMsgDlgUi.h"

#include "DialogsUi.h"
#include "TavUtilControls.h"
#include "TavUtilImageUi.h"

#include <QApplication>
#include <QCheckBox>
#include <QFontInfo>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <cmath>

TTavMessageDlgForm::TTavMessageDlgForm(const TMessageRequest &Request, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TavMessageDlg"));
    setWindowTitle(Request.Caption.isEmpty() ? MessageCaptionFor(Request.Type) : Request.Caption);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    // The standard box's measures, in dialog units of the font.
    const QFontMetrics fm = fontMetrics();
    const int dux = std::max(1, fm.averageCharWidth()), duy = std::max(1, fm.height());
    // Horizontal measures are in quarters of the average character width and vertical ones in
    // eighths of the font height: with 7 and 16 pixels, the margins are 14 and 16, a button is at
    // least 87 by 28, and buttons are 7 apart.
    const int horzMargin = 8 * dux / 4, vertMargin = 8 * duy / 8;
    const int horzSpacing = 10 * dux / 4, vertSpacing = 10 * duy / 8;
    const int buttonWidth = 50 * dux / 4, buttonHeight = 14 * duy / 8, buttonSpacing = 4 * dux / 4;

    Image = new QLabel(this);
    Image->setObjectName(QStringLiteral("Image"));
    const QPixmap icon = GetSysIcon(Request.Type, true);
    int textLeft = horzMargin;
    if (!icon.isNull() && Request.Type != mtCustom) {
        Image->setPixmap(icon.scaled(32, 32, Qt::KeepAspectRatio, Qt::SmoothTransformation));
        Image->setGeometry(horzMargin, vertMargin, 32, 32);
        textLeft += 32 + horzSpacing;
    } else {
        Image->setGeometry(horzMargin, vertMargin, 0, 0);
        Image->hide();
    }

    Message = new QLabel(Request.Text, this);
    Message->setObjectName(QStringLiteral("Message"));
    Message->setTextFormat(Qt::PlainText);
    Message->setWordWrap(true);
    const QScreen *screen = QGuiApplication::primaryScreen();
    // Wrapped text is at most half the primary screen's available width, or 640 without a screen;
    // the huge height lets boundingRect measure every line.
    const int maxTextWidth = screen ? screen->availableGeometry().width() / 2 : 640;
    const QRect textRect = fm.boundingRect(QRect(0, 0, maxTextWidth, 0xFFFFFF), Qt::TextWordWrap, Request.Text);
    Message->setGeometry(textLeft, vertMargin, textRect.width() + 2, textRect.height());

    int buttonsWidth = 0;
    for (const TMessageButtonSpec &spec : MessageButtonsFor(Request.Buttons)) {
        auto *b = new QPushButton(spec.Caption, this);
        b->setObjectName(spec.Caption);
        const int w = std::max(buttonWidth, b->sizeHint().width());
        b->resize(w, std::max(buttonHeight, b->sizeHint().height()));
        const int result = spec.Result;
        connect(b, &QPushButton::clicked, this, [this, result] { done(result); });
        // The first button is the default one.
        if (Buttons.empty())
            b->setDefault(true);
        buttonsWidth += w + (Buttons.empty() ? 0 : buttonSpacing);
        Buttons.emplace_back(b, result);
    }
    const int clientWidth = std::max(Message->geometry().right() + 1 + horzMargin, buttonsWidth + 2 * horzMargin);
    // bottom() is the last pixel row, hence the + 1.
    const int buttonsTop = std::max(Image->geometry().bottom(), Message->geometry().bottom()) + 1 + vertSpacing;
    // Centres the buttons in the wider of the message and the button row.
    int x = (clientWidth - buttonsWidth) / 2;
    int bottom = buttonsTop;
    for (auto &[b, result] : Buttons) {
        b->move(x, buttonsTop);
        x += b->width() + buttonSpacing;
        bottom = std::max(bottom, b->geometry().bottom() + 1);
    }
    const int clientHeight = bottom + vertMargin;
    BoxHeightWithoutMemo = clientHeight;

    // The list of lines.
    QRect workArea;
    GetWorkArea(screen, workArea);
    Memo = new QPlainTextEdit(this);
    Memo->setObjectName(QStringLiteral("Memo"));
    Memo->setReadOnly(true);
    Memo->setLineWrapMode(QPlainTextEdit::NoWrap);
    Memo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo->setTabChangesFocus(true);
    const int fontHeight = QFontInfo(Memo->font()).pixelSize();
    const int wanted = std::max(80, int((Request.Lines.size() + 1) * (fontHeight + 1)) + GetScrollBarThickness() + 4);
    const int allowed = std::max(80, int(std::lround(0.6 * (workArea.height() - clientHeight))));
    // The memo takes its wanted height, at least 80, unless that exceeds 60 % of the work-area
    // height left beside the box: 10 lines at 13 px with a 17 px scroll bar want 11 × 14 + 17 + 4
    // = 175.
    const int memoHeight = std::min(wanted, allowed);

    const int width = std::max(500, clientWidth);
    // The dialog is at least 500 wide. The buttons move right by half the gain to stay centred and
    // down below the memo, which takes their former top.
    const int gained = width - clientWidth;
    const int memoLeft = Image->x();
    int memoTop = Message->geometry().bottom() + 1;
    if (!Buttons.empty()) {
        memoTop = buttonsTop;
        for (auto &[b, result] : Buttons)
            b->move(b->x() + gained / 2, b->y() + memoHeight + 10);
    }
    // memoLeft is the margin, so the memo keeps equal margins on both sides.
    Memo->setGeometry(memoLeft, memoTop, width - 2 * memoLeft, memoHeight);
    const int finalHeight = Buttons.empty() ? clientHeight : Buttons.back().first->geometry().bottom() + 1 + 10;
    setFixedSize(width, finalHeight);
    Memo->setPlainText(Request.Lines.join(u'\n'));

    if (screen)
        move(screen->availableGeometry().center() - rect().center());
}

int ShowTavMessageDlgBox(TMessageRequest &Request)
{
    TTavMessageDlgForm form(Request);
    const int result = form.exec();
    // Closing the window or pressing Escape rejects the dialog, and that counts as mrCancel.
    return result == QDialog::Rejected ? mrCancel : result;
}

int ShowTavMessageDlgCbBox(TMessageRequest &Request)
{
    QMessageBox box;
    std::vector<std::pair<QAbstractButton *, int>> map;
    PrepareMessageBox(box, Request, map);
    // The box takes ownership of the check box, so check stays valid until box goes out of scope.
    auto *check = new QCheckBox(Request.CheckBoxCaption);
    check->setChecked(Request.Checked);
    box.setCheckBox(check);
    box.exec();
    // The result stays mrCancel when no mapped button was clicked.
    int result = mrCancel;
    for (auto &[button, r] : map) {
        if (box.clickedButton() == button)
            result = r;
    }
    const bool checked = check->isChecked();
    // Cancel or abort leaves the stored check state unchanged.
    if (result != mrCancel && result != mrAbort)
        Request.Checked = checked;
    return result;
}
