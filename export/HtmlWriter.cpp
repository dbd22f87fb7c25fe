// The HTML writer: one table between the head and foot texts of the dialog;
// the host may replace the markup of lines, cells and the footer.
#include "ExportWriter.h"

#include "foundation/TavUtilText.h"

#include <vector>

namespace {

// Joins the lines of the default heads and is turned into <br> inside group texts.
const QString CRLF = QStringLiteral("\r\n");

// One CSS rule of a default head: a selector, declarations each written on its own line, and an
// optional comment line written before the rule.
struct TCssRule {
    const char *selector;
    std::initializer_list<const char *> declarations;
    const char *comment = nullptr;
};

// Builds the default head of the table template: doctype, a UTF-8 meta line, the style block, and
// the opening body and table tags. The classes lj, ct, rj and ch used by the cells are defined
// here. The lines are joined without a final CR LF because OutputLn adds it.
QString TableHead()
{
    static const TCssRule rules[] = {
        {"table.tavexplist",
         {"border: solid 1px black;", "border-collapse: collapse;", "font-family:Verdana,Helvetica,sans-serif;",
          "font-size:10pt"}},
        {"table.tavexplist td,th", {"border: solid 1px black;", "padding: 3px;", "vertical-align: top;"}},
        {"table.tavexplist th", {"background-color: #F0F0F0;"}},
        {"table.tavexplist td.lj", {"text-align: left;"}},
        {"table.tavexplist td.ct", {"text-align: center;"}},
        {"table.tavexplist td.rj", {"text-align: right;"}},
        {"table.tavexplist td.ch", {"background-color: lightblue;", "padding-top: 0.6em;", "padding-bottom: 0.6em;"}},
    };
    QStringList l = {QStringLiteral("<!DOCTYPE HTML>"), QStringLiteral("<html>"), QStringLiteral("<head>"),
                     QStringLiteral("<meta http-equiv=\"content-type\" content=\"text/html; charset=UTF-8\">"),
                     QStringLiteral("<style type=\"text/css\">"), QStringLiteral("<!--")};
    for (const TCssRule &r : rules) {
        l << QString::fromUtf8(r.selector) + u'{';
        for (const char *d : r.declarations)
            l << QString::fromUtf8(d);
        l << QStringLiteral("}");
    }
    l << QStringLiteral("-->") << QStringLiteral("</style>") << QStringLiteral("</head>") << QStringLiteral("<body>")
      << QStringLiteral("<table class=\"tavexplist\">");
    return l.join(CRLF);
}

// Builds the default head of the folder-tree template. Unlike the table head it has no meta
// charset line, indents the declarations by two spaces, puts an empty line after each rule and
// opens div.dirtree.
QString TreeHead()
{
    static const TCssRule rules[] = {
        {"div.dirtree", {"font: normal normal 14px/20px Helvetica, Arial, sans-serif;"}},
        {".dirtree ul",
         {"list-style-type: none;", "margin-left: 0 0 0 10px;", "padding: 0;", "position: relative;",
          "overflow: hidden;"}},
        {".dirtree li", {"margin: 0;", "padding: 0 12px;", "position: relative;"}},
        {".dirtree li::before, .dirtree li::after", {"content: '';", "position: absolute;", "left: 0;"}},
        {".dirtree li::before",
         {"border-top: 1px solid #999;", "top: 10px;", "width: 10px;", "height: 0;"},
         "/* horizontal line to each entry */"},
        {".dirtree li:after",
         {"border-left: 1px solid #999;", "height: 100%;", "width: 0px;", "top: -10px;"},
         "/* vertical line along the entries of a folder */"},
        {".dirtree > li::after", {"top: 10px;"}, "/* the vertical line of the top level starts at its first entry */"},
        {".dirtree > li:last-child::after", {"display: none;"}, "/* no vertical line below the last top-level entry */"},
        {".dirtree ul:last-child li:last-child:after", {"height:20px;"}},
    };
    QStringList l = {QStringLiteral("<!DOCTYPE HTML>"), QStringLiteral("<html>"), QStringLiteral("<head>"),
                     QStringLiteral("<style type=\"text/css\">"), QStringLiteral("<!--"), QString()};
    for (const TCssRule &r : rules) {
        if (r.comment)
            l << QString::fromUtf8(r.comment);
        l << QString::fromUtf8(r.selector) + u'{';
        for (const char *d : r.declarations)
            l << QStringLiteral("  ") + QString::fromUtf8(d);
        l << QStringLiteral("}") << QString();
    }
    l << QStringLiteral("-->") << QStringLiteral("</style>") << QStringLiteral("</head>") << QStringLiteral("<body>")
      << QStringLiteral("<div class=\"dirtree\">");
    return l.join(CRLF);
}

// Left alignment and any value not listed give "lj".
QString CellAlignClass(TAlignment Alignment)
{
    switch (Alignment) {
    case taRightJustify: return QStringLiteral("rj");
    case taCenter: return QStringLiteral("ct");
    case taLeftJustify: break;
    }
    return QStringLiteral("lj");
}

class THtmlWriter : public TExportWriter {
public:
    explicit THtmlWriter(const TExportWriterContext &Context)
        : TExportWriter(Context), m_highlightClass(Context.Highlight ? QStringLiteral(" ch") : QString())
    {
        // Each working field's opening cell tag is built once, in working-list order, which is why
        // AppendCell looks it up by Index.
        for (int i = 0; i < FieldCount(); ++i)
            m_cellBegin.push_back(QStringLiteral("<td class=\"") + CellAlignClass(Context.Work[i]->Alignment)
                                  + QStringLiteral("\">"));
    }

    void WriteHeading() override
    {
        // The head text is written even when no heading row follows; the host's ForceHideHeader
        // hides the row just like fndNone does.
        OutputLn(m_ctx.Choices.HtmlHead);
        if (!ShowHeadings() || m_ctx.Assi.ForceHideHeader)
            return;
        QString line = QStringLiteral("<tr>\r\n");
        for (int i = 0; i < FieldCount(); ++i)
            line += QStringLiteral("<th>") + ToHTMLMin(HeadingText(*m_ctx.Work[i]), false) + QStringLiteral("</th>\r\n");
        line += QStringLiteral("</tr>");
        OutputLn(line);
    }

    void LineBegin(QString &Line) override
    {
        QString code = QStringLiteral("<tr>\r\n");
        // The default markup goes to the host through DoGetHtmlCode, which may replace it; cell
        // begin and end, line end, the last record and the footer work the same way.
        m_ctx.Assi.DoGetHtmlCode(hcLineBegin, code);
        Line += code;
    }

    void AppendGroupRow(QString &Line, const TStringList &Cells) override
    {
        const TExpFieldList &header = m_ctx.Assi.FieldsHeader();
        // Each group text becomes one cell spanning every working field. With 3 fields, a
        // right-aligned first group column and highlighting, the first cell opens as <td class="rj
        // ch" colspan="3">. With no fields there is no colspan.
        const QString span =
            FieldCount() >= 1 ? QStringLiteral(" colspan=\"%1\"").arg(FieldCount()) : QString();
        for (int i = 0; i < Cells.Count(); ++i) {
            // The alignment comes from the group column with the same index; texts beyond the
            // group columns are left-aligned.
            const QString cls = i < header.Count() ? CellAlignClass(header[i]->Alignment) : QStringLiteral("lj");
            QString text = ToHTMLMin(Cells[i], false);
            // Escaping comes first so the inserted <br> tags stay markup.
            text.replace(CRLF, QStringLiteral("<br>"));
            Line += QStringLiteral("<td class=\"") + cls + m_highlightClass + u'"' + span + u'>' + text
                    + QStringLiteral("</td>\r\n");
        }
    }

    void AppendCell(QString &Line, int Index, const TExpField &Field, const QString &Value) override
    {
        // Copies are passed to the host so its change applies only to this cell and does not alter
        // the stored defaults.
        QString begin = m_cellBegin[Index];
        m_ctx.Assi.DoGetHtmlCode(hcCellBegin, begin);
        QString end = m_cellEnd;
        m_ctx.Assi.DoGetHtmlCode(hcCellEnd, end);
        Line += begin;
        Line += LeadingSpacesToHTML(ToHTMLMin(Value, true));
        Line += end;
    }

    void LineEnd(QString &Line) override
    {
        QString code = QStringLiteral("</tr>");
        m_ctx.Assi.DoGetHtmlCode(hcLineEnd, code);
        Line += code;
    }

    void AfterLastRecord() override
    {
        // Nothing is written for a run with RecNo at 0 or below, and nothing when the host gives
        // no code.
        if (m_ctx.Assi.RecNo <= 0)
            return;
        QString code;
        m_ctx.Assi.DoGetHtmlCode(hcAfterLastRecord, code);
        if (!code.isEmpty())
            OutputLn(code);
    }

    void WriteFooter(const QString &Footer) override
    {
        if (Footer.isEmpty())
            return;
        // One row spanning all fields, left-aligned, plus the highlight class; with 4 fields and
        // no highlighting it opens as <tr><td class="lj" colspan="4">.
        QString begin = QStringLiteral("<tr><td class=\"lj") + m_highlightClass
                        + QStringLiteral("\" colspan=\"%1\">").arg(FieldCount());
        m_ctx.Assi.DoGetHtmlCode(hcFooterBegin, begin);
        QString end = QStringLiteral("</td></tr>");
        m_ctx.Assi.DoGetHtmlCode(hcFooterEnd, end);
        OutputLn(begin + ToHTMLMin(Footer, true) + end);
    }

    void WriteEnd() override { OutputLn(m_ctx.Choices.HtmlFoot); }

private:
    const QString m_highlightClass;
    // The cell markup before the host sees it, made once.
    std::vector<QString> m_cellBegin;
    const QString m_cellEnd = QStringLiteral("</td>\r\n");
};

}  // namespace

// Template 1 is the folder tree; every other ID gets the table.
QString HtmlDefaultHead(int TemplateID) { return TemplateID == 1 ? TreeHead() : TableHead(); }

// Each foot closes the element its matching head opens, the div for 1 and the table otherwise.
QString HtmlDefaultFoot(int TemplateID)
{
    return TemplateID == 1 ? QStringLiteral("</div>\r\n</body>\r\n</html>")
                           : QStringLiteral("</table>\r\n</body>\r\n</html>");
}

std::unique_ptr<TExportWriter> CreateHtmlWriter(const TExportWriterContext &Context)
{
    return std::make_unique<THtmlWriter>(Context);
}
