/*
 * Keeps one three-state value and shows it on three child radio buttons beside a painted caption.
 * A click calls SetValue, which checks the matching button and fires OnChange unless loading is in
 * progress. The position setters move the buttons again, and a caption change repaints.
 */
#include "TripleRadioButton.h"

#include <QPainter>
#include <QRadioButton>

TTripleRadioButton::TTripleRadioButton(QWidget *parent) : QWidget(parent)
{
    resize(180, 17);
    // Owned by this control, the three buttons are exclusive among themselves only.
    auto make = [this](const char *name, TBoolean3 value) {
        auto *b = new QRadioButton(this);
        b->setObjectName(QString::fromLatin1(name));
        b->resize(13 + 4, 17);
        // Each click goes through SetValue, so clicking the button that is already checked fires
        // nothing because the value does not change.
        connect(b, &QRadioButton::clicked, this, [this, value] { SetValue(value); });
        return b;
    };
    RBtnTrue = make("RBtnTrue", blTrue);
    RBtnFalse = make("RBtnFalse", blFalse);
    RBtnUnknown = make("RBtnUnknown", blUnknown);
    AlignBtns();
    SetBtnChecked();
}

void TTripleRadioButton::AlignBtns()
{
    // With the defaults 90 and 32 the buttons sit at x = 90, 122 and 154.
    RBtnTrue->move(FBtnLeft, 0);
    RBtnFalse->move(FBtnLeft + FBtnSpace, 0);
    RBtnUnknown->move(FBtnLeft + 2 * FBtnSpace, 0);
    update();
}

void TTripleRadioButton::SetBtnChecked()
{
    switch (FValue) {
    case blTrue: RBtnTrue->setChecked(true); break;
    case blFalse: RBtnFalse->setChecked(true); break;
    // Any value that is neither true nor false checks the unknown button.
    default: RBtnUnknown->setChecked(true); break;
    }
}

void TTripleRadioButton::SetValue(TBoolean3 Value)
{
    if (FValue == Value)
        return;
    FValue = Value;
    SetBtnChecked();
    // The value and the checked button change even while loading; only the notification is held
    // back.
    if (!FLoading && OnChange)
        OnChange(this);
}

void TTripleRadioButton::Loaded()
{
    FLoading = false;
    SetBtnChecked();
}

void TTripleRadioButton::SetBtnLeft(int Value)
{
    if (FBtnLeft == Value)
        return;
    FBtnLeft = Value;
    AlignBtns();
}

void TTripleRadioButton::SetBtnSpace(int Value)
{
    if (FBtnSpace == Value)
        return;
    FBtnSpace = Value;
    AlignBtns();
}

void TTripleRadioButton::SetCaption(const QString &Value)
{
    if (FCaption == Value)
        return;
    FCaption = Value;
    update();
}

void TTripleRadioButton::paintEvent(QPaintEvent *)
{
    QPainter canvas(this);
    canvas.setFont(font());
    canvas.setPen(palette().color(QPalette::WindowText));
    canvas.drawText(0, 2 + fontMetrics().ascent(), FCaption);
}

void TRB_SetValue(QWidget *Container, TBoolean3 Value)
{
    // Only direct children are changed, and each one fires its own OnChange.
    for (TTripleRadioButton *b : Container->findChildren<TTripleRadioButton *>(Qt::FindDirectChildrenOnly))
        b->SetValue(Value);
}
