// Text of the report measured once, at 96 dpi, without hinting: the pages
// come out the same on every screen and printer.
#pragma once

#include "platform/gdi/PageDisplayList.h"

#include <QFont>
#include <QString>
#include <vector>

struct TReportTextLine {
    QString Text;                 // without the line break and trailing blanks
    std::vector<double> Positions; // left edge of each unit, then the end
    double Width = 0;
};

// The lines of Text in a box Width pixels wide; line breaks in the text
// (CR LF, LF, CR) always start a new line.
std::vector<TReportTextLine> LayoutReportText(const QString &Text, const QFont &Font, int Width, bool WordWrap,
                                              bool WrapAnywhere);
int ReportLineHeight(const QFont &Font);
int ReportAscent(const QFont &Font);
TDlFont DisplayFont(const QFont &Font);
