// A caption with three radio buttons (yes, no, either) for a three-state value.
#pragma once

#include "foundation/TavUtilConvert.h"

#include <QWidget>
#include <functional>

class QRadioButton;

class TTripleRadioButton : public QWidget {
    Q_OBJECT
public:
    using TNotifyEvent = std::function<void(QObject *Sender)>;

    explicit TTripleRadioButton(QWidget *parent = nullptr);

    TBoolean3 Value() const { return FValue; }
    // Fires OnChange when the value changes, except while loading.
    void SetValue(TBoolean3 Value);
    int BtnLeft() const { return FBtnLeft; }
    void SetBtnLeft(int Value);
    int BtnSpace() const { return FBtnSpace; }
    void SetBtnSpace(int Value);
    QString Caption() const { return FCaption; }
    void SetCaption(const QString &Value);

    // Between BeginLoad and Loaded value changes fire no OnChange; Loaded checks the stored value's button.
    void BeginLoad() { FLoading = true; }
    void Loaded();

    QRadioButton *RBtnTrue;
    QRadioButton *RBtnFalse;
    QRadioButton *RBtnUnknown;
    TNotifyEvent OnChange;

protected:
    void paintEvent(QPaintEvent *) override;

private:
    void AlignBtns();
    void SetBtnChecked();

    TBoolean3 FValue = blUnknown;
    int FBtnLeft = 90;
    int FBtnSpace = 32;
    QString FCaption;
    bool FLoading = false;
};

// Sets the value of every three-state radio button directly inside Container.
void TRB_SetValue(QWidget *Container, TBoolean3 Value);
