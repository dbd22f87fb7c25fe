// Check box and radio button whose caption wraps over several lines, text at
// the top. text() keeps the whole caption (the settings search reads it).
#pragma once

#include <QCheckBox>
#include <QRadioButton>

class TMultiCheckBox : public QCheckBox {
    Q_OBJECT
public:
    explicit TMultiCheckBox(const QString &Caption = QString(), QWidget *parent = nullptr);
    bool MultiLine() const { return FMultiLine; }
    void SetMultiLine(bool Value);
    bool hasHeightForWidth() const override { return FMultiLine; }
    int heightForWidth(int Width) const override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *Event) override;
    bool hitButton(const QPoint &Pos) const override;

private:
    bool FMultiLine = true;
};

class TMultiRadioButton : public QRadioButton {
    Q_OBJECT
public:
    explicit TMultiRadioButton(const QString &Caption = QString(), QWidget *parent = nullptr);
    bool MultiLine() const { return FMultiLine; }
    void SetMultiLine(bool Value);
    bool hasHeightForWidth() const override { return FMultiLine; }
    int heightForWidth(int Width) const override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *Event) override;
    bool hitButton(const QPoint &Pos) const override;

private:
    bool FMultiLine = true;
};
