// A bevel whose single lines are one quiet pixel line in a colour mixed from
// black and the parent's colour (the separator above a dialog's buttons).
#pragma once

#include <QWidget>

enum TBevelShape { bsBox, bsFrame, bsTopLine, bsBottomLine, bsLeftLine, bsRightLine, bsSpacer };
enum TBevelStyle { bsLowered, bsRaised };

class TTavBevel : public QWidget {
    Q_OBJECT
public:
    explicit TTavBevel(QWidget *parent = nullptr, TBevelShape Shape = bsBox, TBevelStyle Style = bsLowered);

    TBevelShape Shape() const { return FShape; }
    void SetShape(TBevelShape Value);
    TBevelStyle Style() const { return FStyle; }
    void SetStyle(TBevelStyle Value);

    // The colour of a single line: 8 % black on the parent's colour.
    QColor LineColor() const;

protected:
    void paintEvent(QPaintEvent *) override;

private:
    TBevelShape FShape;
    TBevelStyle FStyle;
};
