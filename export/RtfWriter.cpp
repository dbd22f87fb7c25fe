// The RTF writer: one table with an optional bold heading row, a row per
// record, group rows and the footer as single full-width cells.
#include "ExportWriter.h"
#include "ExpFieldObj.h"
#include "RtfUtil.h"

#include "foundation/TavUtilConvert.h"
#include "foundation/TavUtilText.h"

#include <vector>

namespace {

const QString CRLF = QStringLiteral("\r\n");
// Every row line starts its own row definition, so none is left open after
// the last row (readers would take it for an empty row).
const QString kRowStart = QStringLiteral("\\trowd\\trgaph10\\trleft36\\trpaddl10\\trpaddr10\\trpaddfl3\\trpaddfr3");
const QString kRowEnd = QStringLiteral("\\row");
const QString kCellPara = QStringLiteral("\\pard\\intbl\\nowidctlpar\\li30\\ri30");

// The right edges of the columns in twips: running sums of the widths in
// millimetres, shrunk to the printable width when they pass it.
std::vector<int> CellBoundaries(const TExpFieldList &Work, const TExportChoices &c)
{
    std::vector<int> sums;
    int total = 0;
    for (int i = 0; i < Work.Count(); ++i) {
        int mm = Work[i]->WidthInMM;
        if (mm <= 0) {
            // Columns without a width of their own get the default one.
            mm = 0;
            int chars = Work[i]->WidthInChars;
            CorrectFieldWith(mm, chars);
        }
        total += mm;
        sums.push_back(total);
    }
    const int printable = (c.Landscape ? c.PageHeightMM : c.PageWidthMM) - c.MarginLeft - c.MarginRight;
    std::vector<int> twips;
    for (int s : sums) {
        if (printable > 0 && total > printable)
            twips.push_back(int(TavRound(double(s) * printable / total / 25.4 * 1440)));
        else
            twips.push_back(MMToTwips(s));
    }
    return twips;
}

QString CellDef(int Twips)
{
    return QStringLiteral("\\clbrdrl\\brdrw15\\brdrs\\clbrdrt\\brdrw15\\brdrs\\clbrdrr\\brdrw15\\brdrs"
                          "\\clbrdrb\\brdrw15\\brdrs \\cellx")
           + QString::number(Twips);
}

// A page header or footer text; the page-number variable becomes a field.
QString HeadFoot(const QString &Kind, const QString &Text)
{
    if (Text.isEmpty())
        return QString();
    QString t = ToRTF(Text);
    t.replace(QString::fromUtf16(VarPageNr), QStringLiteral("{\\field{\\*\\fldinst PAGE}{\\fldrslt 1}}"));
    return QStringLiteral("{\\") + Kind + QStringLiteral(" \\cf1\\f1 ") + t + u'}' + CRLF;
}

class TRtfWriter : public TExportWriter {
public:
    explicit TRtfWriter(const TExportWriterContext &Context) : TExportWriter(Context)
    {
        const std::vector<int> bounds = CellBoundaries(Context.Work, Context.Choices);
        m_rowPrefix = kRowStart;
        for (int b : bounds)
            m_rowPrefix += CellDef(b);
        m_rowPrefix += kCellPara;
        m_lastCellDef = bounds.empty() ? CellDef(0) : CellDef(bounds.back());
    }

    void WriteHeading() override
    {
        const TExportChoices &c = m_ctx.Choices;
        OutputLn(QStringLiteral("{\\rtf1\\ansi\\ansicpg1252\\deff0\\deflang1031{\\fonttbl{\\f0\\froman\\fprq2\\fcharset0 "
                                "Times New Roman;}{\\f1\\fswiss\\fprq2\\fcharset0 ")
                 + ToRTF(c.FontName) + QStringLiteral(";}}") + CRLF + QStringLiteral("{\\colortbl ;")
                 + ToRTF(c.FontColor) + QStringLiteral("\\red255\\green255\\blue255;") + ToRTF(c.GroupHeaderFontColor)
                 + ToRTF(c.GroupHeaderColor) + u'}' + CRLF + HeadFoot(QStringLiteral("header"), c.PageHeadText)
                 + HeadFoot(QStringLiteral("footer"), c.PageFootText) + QStringLiteral("\\viewkind4\\uc1\\f1\\fs")
                 + QString::number(c.FontSize * 2) + CRLF
                 + RTFPageCode(c.PageWidthMM, c.PageHeightMM, c.MarginLeft, c.MarginRight, c.MarginTop,
                               c.MarginBottom, c.Landscape));
        if (!ShowHeadings())
            return;
        // The heading row always shows the captions.
        QString line = m_rowPrefix + QStringLiteral("\\qc");
        for (int i = 0; i < FieldCount(); ++i)
            line += QStringLiteral("\\cf1\\b ") + ToRTF(m_ctx.Work[i]->Caption) + QStringLiteral("\\cf0\\b0\\cell");
        OutputLn(line + kRowEnd);
    }

    void LineBegin(QString &Line) override { Line += m_rowPrefix; }

    // A group row defines its own single shaded cell over the full width.
    void AppendGroupRow(QString &Line, const TStringList &Cells) override
    {
        Line = kRowStart + QStringLiteral("\\clcbpat4") + m_lastCellDef + kCellPara + QStringLiteral("\\cf3 ")
               + ToRTF(Cells.ToQStringList().join(QStringLiteral(", "))) + QStringLiteral("\\cf0\\cell");
    }

    void AppendCell(QString &Line, int, const TExpField &, const QString &Value) override
    {
        Line += QStringLiteral("\\cf1 ");
        Line += ToRTF(Value);
        Line += QStringLiteral("\\cf0\\cell");
    }

    void LineEnd(QString &Line) override { Line += kRowEnd; }

    void WriteFooter(const QString &Footer) override
    {
        if (Footer.isEmpty())
            return;
        OutputLn(kRowStart + m_lastCellDef + kCellPara + QStringLiteral("\\cf1 ") + ToRTF(Footer) + QStringLiteral("\\cf0\\cell")
                 + kRowEnd);
    }

    void WriteEnd() override { OutputLn(QStringLiteral("}")); }

private:
    QString m_rowPrefix;
    QString m_lastCellDef;
};

}  // namespace

std::unique_ptr<TExportWriter> CreateRtfWriter(const TExportWriterContext &Context)
{
    return std::make_unique<TRtfWriter>(Context);
}
