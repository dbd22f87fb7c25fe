/*
 * Checks the HTML, XML and RTF list writers from end to end. Each test fills a TTestHost with
 * fields, group rows, records and a footer, runs it with choices from fileChoices and compares the
 * written bytes with fixed fragments. Where bytes alone prove too little, the file goes to an
 * outside reader (Python's HTML and XML parsers, xmllint, pandoc) and the text that reader
 * recovers is compared, so the escaping is proved by a round trip. RTFPageCode, HtmlDefaultHead
 * and HtmlDefaultFoot are also checked on their own.
 */
#include "ExportHost.h"

#include "export/ExportWriter.h"
#include "export/RtfUtil.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

namespace {

// Rows of the table as the HTML parser sees them: "th:a|b" or "td:a|b".
const char *kParseHtml = R"(
import sys
from html.parser import HTMLParser
class P(HTMLParser):
    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.rows, self.cell, self.kind = [], None, None
    def handle_starttag(self, tag, attrs):
        if tag == 'tr': self.rows.append([])
        if tag in ('td', 'th'): self.cell, self.kind = '', tag
    def handle_endtag(self, tag):
        if tag in ('td', 'th'):
            self.rows[-1].append(self.kind + ':' + self.cell); self.cell = None
    def handle_data(self, data):
        if self.cell is not None: self.cell += data
p = P()
p.feed(open(sys.argv[1], encoding='utf-8-sig').read())
for r in p.rows: print('|'.join(r))
)";

}  // namespace

TEST(HtmlExport, CellsEscapedAndTheTableReadByAParser)
{
    QTemporaryDir dir;
    TTestHost host;
    host.addField(QStringLiteral("Name"), QStringLiteral("Name <1>"), taRightJustify);
    host.addField(QStringLiteral("Note"), QStringLiteral("Notiz"), taCenter);
    host.highlight = true;
    // A group row comes before the first record, and its CR LF must become <br> in the HTML.
    host.addGroup({QStringLiteral("/data"), QStringLiteral("zwei\r\nZeilen")});
    // The first value has markup characters that must be escaped, and the second has leading
    // spaces that must survive as &nbsp;.
    host.add({QStringLiteral("a<b & c"), QStringLiteral("  x")});
    host.add({QString(), QString()});  // no row
    host.add({QStringLiteral("ü"), QStringLiteral("€ \"q\"")});
    host.footer = QStringLiteral("2 Dateien");

    // No extension is given, so the writer adds .htm, as the next assertion checks.
    TExportChoices c = fileChoices(efHTML, dir.filePath(QStringLiteral("liste")));
    ASSERT_TRUE(host.run(c));
    ASSERT_EQ(host.destFile, dir.filePath(QStringLiteral("liste.htm")));
    const QByteArray out = readAll(host.destFile);
    // The file starts with the UTF-8 byte order mark and uses CR LF line ends throughout.
    EXPECT_TRUE(out.startsWith("\xEF\xBB\xBF<!DOCTYPE HTML>\r\n<html>\r\n"));
    EXPECT_TRUE(out.contains("charset=UTF-8\">"));
    // The header caption is escaped as well, and th cells carry no alignment class.
    EXPECT_TRUE(out.contains("<tr>\r\n<th>Name &lt;1&gt;</th>\r\n<th>Notiz</th>\r\n</tr>\r\n"));
    EXPECT_TRUE(out.contains("<td class=\"rj\">a&lt;b &amp; c</td>\r\n<td class=\"ct\">&nbsp;&nbsp;x</td>\r\n</tr>"));
    // ü stays as raw UTF-8 (C3 BC), while € is written as the numeric reference 8364; both read
    // back the same.
    EXPECT_TRUE(out.contains("<td class=\"rj\">\xC3\xBC</td>\r\n<td class=\"ct\">&#8364; &quot;q&quot;</td>"));
    // Group cells: aligned left (no header fields), highlighted, over all columns.
    EXPECT_TRUE(out.contains("<td class=\"lj ch\" colspan=\"2\">zwei<br>Zeilen</td>"));
    // The footer is the last row, a single cell spanning both columns, directly before the closing
    // tags.
    EXPECT_TRUE(out.contains("<tr><td class=\"lj ch\" colspan=\"2\">2 Dateien</td></tr>\r\n</table>\r\n</body>\r\n</html>\r\n"));

    // The script opens the file as utf-8-sig, which drops the byte order mark, and lets the parser
    // turn entities back into characters. A tag inside a cell such as <br> adds no text, so
    // "zwei<br>Zeilen" reads as "zweiZeilen" and &nbsp; comes back as U+00A0. The empty record
    // added no row.
    EXPECT_EQ(python(QString::fromUtf8(kParseHtml), {host.destFile}),
              QStringLiteral("th:Name <1>|th:Notiz\n"
                             "td:/data|td:zweiZeilen\n"
                             "td:a<b & c|td:\u00a0\u00a0x\n"
                             "td:ü|td:€ \"q\"\n"
                             "td:2 Dateien\n"));
}

TEST(HtmlExport, HiddenHeadingEmptyListingAndHostMarkup)
{
    QTemporaryDir dir;
    TTestHost host;
    host.addField(QStringLiteral("Name"), QStringLiteral("Name"));
    TExportChoices c = fileChoices(efHTML, dir.filePath(QStringLiteral("h.htm")));
    // The own head and foot replace the default page frame, so the output below holds only these,
    // the rows and the line ends.
    c.HtmlHead = QStringLiteral("<kopf>");
    c.HtmlFoot = QStringLiteral("<fuss>");
    int afterLast = 0;
    // Counts how often the after-last-record code is asked for; leaving code untouched keeps the
    // writer's own text.
    host.assi.OnGetHtmlCode = [&](TExportAssi *, THtmlPart part, QString &code) {
        if (part == hcAfterLastRecord)
            ++afterLast;
    };

    // Without records: head, heading row and foot, no after-last-record code.
    ASSERT_TRUE(host.run(c));
    // Without records the writer still writes the heading row but does not ask for the
    // after-last-record code.
    EXPECT_EQ(readAll(c.DestFile), QByteArray("\xEF\xBB\xBF<kopf>\r\n<tr>\r\n<th>Name</th>\r\n</tr>\r\n<fuss>\r\n"));
    EXPECT_EQ(afterLast, 0);

    // A host that writes its own lists instead of table rows.
    host.assi.ForceHideHeader = true;
    host.add({QStringLiteral("a")});
    host.add({QStringLiteral("b")});
    // Line begin and end are cleared, so each record is just its cells, and ForceHideHeader
    // removes the heading row; parts not handled keep their default code.
    host.assi.OnGetHtmlCode = [&](TExportAssi *, THtmlPart part, QString &code) {
        switch (part) {
        case hcLineBegin:
        case hcLineEnd: code.clear(); break;
        case hcCellBegin: code = QStringLiteral("<li>"); break;
        case hcCellEnd: code = QStringLiteral("</li>"); break;
        case hcAfterLastRecord: code = QStringLiteral("</ul>"); break;
        default: break;
        }
    };
    ASSERT_TRUE(host.run(c));
    // The after-last-record code comes once, after the last record and before the foot.
    EXPECT_EQ(readAll(c.DestFile), QByteArray("\xEF\xBB\xBF<kopf>\r\n<li>a</li>\r\n<li>b</li>\r\n</ul>\r\n<fuss>\r\n"));
}

TEST(HtmlExport, DefaultHeadsAndFoots)
{
    // Kind 0 gives the table frame with its stylesheet, ending in the opened table element that
    // the rows go into.
    const QString table = HtmlDefaultHead(0);
    EXPECT_TRUE(table.endsWith(QStringLiteral("</head>\r\n<body>\r\n<table class=\"tavexplist\">")));
    EXPECT_TRUE(table.contains(QStringLiteral("table.tavexplist{\r\nborder: solid 1px black;\r\nborder-collapse: collapse;"
                                              "\r\nfont-family:Verdana,Helvetica,sans-serif;\r\nfont-size:10pt\r\n}")));
    EXPECT_TRUE(table.contains(QStringLiteral("table.tavexplist td.ch{\r\nbackground-color: lightblue;")));
    // Kind 1 gives a frame for a tree of lists instead of a table.
    const QString tree = HtmlDefaultHead(1);
    EXPECT_TRUE(tree.endsWith(QStringLiteral("<body>\r\n<div class=\"dirtree\">")));
    EXPECT_TRUE(tree.contains(QStringLiteral(".dirtree li{\r\n  margin: 0;\r\n  padding: 0 12px;\r\n  position: relative;\r\n}\r\n\r\n")));
    EXPECT_EQ(HtmlDefaultFoot(0), QStringLiteral("</table>\r\n</body>\r\n</html>"));
    EXPECT_EQ(HtmlDefaultFoot(1), QStringLiteral("</div>\r\n</body>\r\n</html>"));
    // Any other kind falls back to the table head, as 7 shows.
    EXPECT_EQ(HtmlDefaultHead(7), table);
}

TEST(XmlExport, WellFormedAsciiPacketReadBackExactly)
{
    QTemporaryDir dir;
    TTestHost host;
    host.addField(QStringLiteral("Name"), QStringLiteral("Dateiname für \"alle\""));
    // Integer content is still declared as a string field, as the FIELD check below expects.
    host.addField(QStringLiteral("Size"), QStringLiteral("Größe")).ContentType = ctInteger;
    host.addField(QStringLiteral("Price"), QStringLiteral("Preis")).ContentType = ctCurrency;
    // The XML writer writes neither group rows nor the footer; the check for "nie" proves both are
    // absent.
    host.addGroup({QStringLiteral("nie gefragt")});  // XML asks for no group rows
    host.add({QStringLiteral("a\nb"), QStringLiteral("x\ty"), QStringLiteral("l1\r\nl2")});
    host.add({QString(), QString(), QString()});
    // QChar(1) is not allowed in XML 1.0 and is missing from the read-back, while the emoji lies
    // outside the BMP and must come back as one character.
    host.add({QChar(1) + QStringLiteral("z<&>\U0001F600"), QStringLiteral("€"), QStringLiteral("  ")});
    host.footer = QStringLiteral("nie geschrieben");
    TExportChoices c = fileChoices(efXML, dir.filePath(QStringLiteral("daten.xml")));
    ASSERT_TRUE(host.run(c));

    const QByteArray out = readAll(c.DestFile);
    ASSERT_TRUE(out.startsWith("\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n"));
    // Every byte after the three-byte BOM is ASCII, so all non-ASCII text went out as numeric
    // character references.
    for (char ch : out.mid(3))
        ASSERT_LT(uchar(ch), 128u);
    EXPECT_TRUE(out.contains("<FIELD FieldName=\"Size\" DisplayLabel=\"Gr&#246;&#223;e\" FieldType=\"string\" "
                             "FieldClass=\"TField\"/>"));
    EXPECT_TRUE(out.contains("FieldType=\"r8\" SubType=\"money\""));
    // CR and LF inside an attribute are written as references, because an XML parser normalises
    // raw ones to spaces; the read-back shows them kept.
    EXPECT_TRUE(out.contains("Price=\"l1&#13;&#10;l2\"/>"));
    EXPECT_FALSE(out.contains("nie"));
    // xmllint exits with 0 only for well-formed input.
    EXPECT_EQ(runTool(QStringLiteral("xmllint"), {QStringLiteral("--noout"), c.DestFile}), 0);

    const char *readBack = R"(
import sys, xml.etree.ElementTree as ET
root = ET.parse(sys.argv[1]).getroot()
for f in root.iter('FIELD'): print(repr(f.get('DisplayLabel')))
for r in root.iter('ROW'): print(repr([r.get('Name'), r.get('Size'), r.get('Price')]))
)";
    // There are three display labels but only two rows, because the record of empty values is not
    // written.
    EXPECT_EQ(python(QString::fromUtf8(readBack), {c.DestFile}),
              QStringLiteral("'Dateiname für \"alle\"'\n'Größe'\n'Preis'\n"
                             "['a\\nb', 'x\\ty', 'l1\\r\\nl2']\n"
                             "['z<&>\U0001F600', '€', '  ']\n"));
}

TEST(RtfExport, PageCode)
{
    // Millimetres become twips at 1440 per inch: 210 mm is 210 / 25.4 * 1440 = 11905.5, written as
    // 11906, and 10 mm margins give 567.
    EXPECT_EQ(RTFPageCode(210, 297, 10, 10, 10, 10, false),
              QStringLiteral("\\paperw11906\\paperh16838\\margl567\\margr567\\margt567\\margb567"));
    // Landscape swaps paper width and height and adds \landscape, but the margins stay in place:
    // 20 mm gives 1134, 5 mm gives 283 and 0 stays 0.
    EXPECT_EQ(RTFPageCode(210, 297, 10, 20, 0, 5, true),
              QStringLiteral("\\paperw16838\\paperh11906\\landscape\\margl567\\margr1134\\margt0\\margb283"));
}

namespace {

// The tables pandoc finds: "tables n", then one line per row with its cell texts.
const char *kPandocTables = R"(
import json, sys
doc = json.load(sys.stdin)
def text(n):
    if isinstance(n, dict):
        t = n.get('t')
        if t == 'Str': return n['c']
        if t in ('Space', 'SoftBreak', 'LineBreak'): return ' '
        return text(n.get('c', []))
    if isinstance(n, list): return ''.join(text(x) for x in n)
    return ''
tables = [b for b in doc['blocks'] if b['t'] == 'Table']
print('tables', len(tables))
for t in tables:
    c = t['c']
    for r in c[3][1] + [r for body in c[4] for r in body[2] + body[3]] + c[5][1]:
        print('|'.join(text(cell[4]) for cell in r[1]))
)";

// Converts the RTF with pandoc into a JSON file beside it, then runs the script with that file as
// its stdin. The script walks each Table block's head rows, each body's intermediate-head and body
// rows, and then the foot rows, flattening every cell to text with spaces and breaks as one space.
// A pandoc that exits non-zero or is not finished within a minute gives text starting "pandoc
// failed:" plus its error output, so the comparison fails visibly.
QString pandocTables(const QString &rtfFile)
{
    QProcess pandoc;
    pandoc.setStandardOutputFile(rtfFile + QStringLiteral(".json"));
    pandoc.start(QStringLiteral("pandoc"), {QStringLiteral("-f"), QStringLiteral("rtf"), QStringLiteral("-t"),
                                            QStringLiteral("json"), rtfFile});
    if (!pandoc.waitForFinished(60000) || pandoc.exitCode() != 0)
        return QStringLiteral("pandoc failed: ") + QString::fromUtf8(pandoc.readAllStandardError());
    return python(QStringLiteral("import sys; sys.stdin = open(sys.argv[1]); exec(sys.argv[2])"),
                  {rtfFile + QStringLiteral(".json"), QString::fromUtf8(kPandocTables)});
}

// Per row line: the number of cell boundaries and of cells.
std::vector<std::pair<int, int>> cellCounts(const QByteArray &rtf)
{
    // A \cellx boundary always carries its position in twips, and the negative look-ahead keeps
    // \cellx from also counting as a \cell.
    static const QRegularExpression cellx(QStringLiteral("\\\\cellx\\d+"));
    static const QRegularExpression cell(QStringLiteral("\\\\cell(?!x)"));
    std::vector<std::pair<int, int>> r;
    for (const QByteArray &line : rtf.split('\n')) {
        const QString l = QString::fromLatin1(line);
        // Only lines holding \row are counted, on the premise that a row's boundaries and cells
        // share that one line.
        if (l.contains(QStringLiteral("\\row")))
            r.emplace_back(int(l.count(cellx)), int(l.count(cell)));
    }
    return r;
}

}  // namespace

TEST(RtfExport, TableReadByPandocWithPageHeaderAndFooter)
{
    QTemporaryDir dir;
    TTestHost host;
    host.addField(QStringLiteral("Name"), QStringLiteral("Datei"), taLeftJustify, 20, 60);
    host.addField(QStringLiteral("Size"), QStringLiteral("Groesse"), taRightJustify, 10, 0);  // 19 mm by default
    host.addField(QStringLiteral("Note"), QStringLiteral("Notiz"), taLeftJustify, 40, 50);
    host.addGroup({QStringLiteral("/data"), QStringLiteral("2 Dateien")});
    // The backslash and the braces must be escaped for RTF.
    host.add({QStringLiteral("a\\b{c}"), QStringLiteral("1.536"), QStringLiteral("eins")});
    host.add({QString(), QString(), QString()});
    host.add({QStringLiteral("x"), QStringLiteral("7"), QStringLiteral("zwei\r\nZeilen")});
    host.footer = QStringLiteral("Summe");
    TExportChoices c = fileChoices(efRTF, dir.filePath(QStringLiteral("liste")));
    // <seite> becomes a PAGE field in the page header; no foot text is set, so no \footer group is
    // written.
    c.PageHeadText = QStringLiteral("Seite <seite>");
    ASSERT_TRUE(host.run(c));
    ASSERT_EQ(host.destFile, dir.filePath(QStringLiteral("liste.rtf")));
    const QByteArray out = readAll(host.destFile);

    // The colour table's first entry is the empty auto colour, so index 4, used by \clcbpat4
    // below, is the 153/204/255 group background.
    EXPECT_TRUE(out.startsWith("{\\rtf1\\ansi\\ansicpg1252\\deff0\\deflang1031{\\fonttbl{\\f0\\froman\\fprq2\\fcharset0 Times "
                               "New Roman;}{\\f1\\fswiss\\fprq2\\fcharset0 Arial;}}\r\n"
                               "{\\colortbl ;\\red0\\green0\\blue0;\\red255\\green255\\blue255;\\red0\\green0\\blue0;"
                               "\\red153\\green204\\blue255;}\r\n"
                               "{\\header \\cf1\\f1 Seite {\\field{\\*\\fldinst PAGE}{\\fldrslt 1}}}\r\n"
                               "\\viewkind4\\uc1\\f1\\fs22\r\n"
                               "\\paperw11906\\paperh16838\\margl567\\margr567\\margt567\\margb567\r\n"))
        << out.left(600).constData();
    EXPECT_FALSE(out.contains("\\footer"));
    // Boundaries: 60, 60 + 19 and 60 + 19 + 50 mm.
    EXPECT_TRUE(out.contains("\\cellx3402\\clbrdrl"));
    // In twips, 60 mm is 3402, 79 mm is 4479 and 129 mm is 7313, and the last is the table's right
    // edge.
    EXPECT_TRUE(out.contains("\\cellx4479\\clbrdrl"));
    EXPECT_TRUE(out.contains("\\cellx7313\\pard"));
    EXPECT_TRUE(out.contains("\\cf1 a\\\\b\\{c\\}\\cf0\\cell"));
    // The group row is one cell spanning to the last boundary, filled with colour 4 and holding
    // both group values joined by a comma.
    EXPECT_TRUE(out.contains("\\clcbpat4\\clbrdrl\\brdrw15\\brdrs\\clbrdrt\\brdrw15\\brdrs\\clbrdrr\\brdrw15\\brdrs"
                             "\\clbrdrb\\brdrw15\\brdrs \\cellx7313\\pard\\intbl\\nowidctlpar\\li30\\ri30\\cf3 /data, 2 "
                             "Dateien\\cf0\\cell\\row"));
    EXPECT_TRUE(out.endsWith("Summe\\cf0\\cell\\row\r\n}\r\n"));
    // Each row line must define as many boundaries as it has cells, so the group and footer rows
    // carry a single boundary for their single cell.
    for (const auto &[cellxs, cells] : cellCounts(out))
        EXPECT_EQ(cellxs, cells);

    // The head row comes first, then the group row, the two records with values and the footer;
    // the record of empty values gave no row.
    EXPECT_EQ(pandocTables(host.destFile), QStringLiteral("tables 1\n"
                                                          "Datei|Groesse|Notiz\n"
                                                          // pandoc fills single-cell rows up to the table's width
                                                          "/data, 2 Dateien||\n"
                                                          "a\\b{c}|1.536|eins\n"
                                                          "x|7|zweiZeilen\n"
                                                          "Summe||\n"));

    // The clipboard gets the same bytes as rich text, and no plain text.
    c.ToClipboard = true;
    // The clipboard data is compared with the file bytes of the first run, so both runs must
    // produce identical RTF.
    ASSERT_TRUE(host.run(c));
    const QMimeData *data = QGuiApplication::clipboard()->mimeData();
    ASSERT_TRUE(data);
    EXPECT_EQ(data->data(QStringLiteral("text/rtf")), out);
    EXPECT_EQ(data->data(QStringLiteral("application/rtf")), out);
    EXPECT_FALSE(data->hasText());
}

TEST(RtfExport, NonAsciiTextWideColumnsAndLandscape)
{
    QTemporaryDir dir;
    TTestHost host;
    // Columns of 200 and 180 mm are far wider than the landscape page, so they must be scaled
    // down.
    host.addField(QStringLiteral("Name"), QStringLiteral("Größe"), taLeftJustify, 0, 200);
    host.addField(QStringLiteral("Note"), QStringLiteral("Notiz"), taLeftJustify, 0, 180);
    host.add({QStringLiteral("ä"), QStringLiteral("€")});
    TExportChoices c = fileChoices(efRTF, dir.filePath(QStringLiteral("quer.rtf")));
    c.Landscape = true;
    c.FontName = QStringLiteral("DejaVu Sans");
    c.FontSize = 9;
    // The braces in the foot text and the non-ASCII letter must both be escaped.
    c.PageFootText = QStringLiteral("{Fuß}");
    ASSERT_TRUE(host.run(c));
    const QByteArray out = readAll(c.DestFile);
    for (char ch : out)
        ASSERT_LT(uchar(ch), 128u);
    EXPECT_TRUE(out.contains("\\fcharset0 DejaVu Sans;}}"));
    // FontSize 9 is written as \fs18, because RTF counts font size in half points.
    EXPECT_TRUE(out.contains("{\\footer \\cf1\\f1 \\{Fu\\u223?\\}}\r\n\\viewkind4\\uc1\\f1\\fs18\r\n"
                             "\\paperw16838\\paperh11906\\landscape\\margl567"));
    EXPECT_TRUE(out.contains("\\cf1\\b Gr\\u246?\\u223?e\\cf0\\b0\\cell"));
    EXPECT_TRUE(out.contains("\\cf1 \\u228?\\cf0\\cell\\cf1 \\u8364?\\cf0\\cell"));
    // 380 mm of columns shrink to the 277 mm between the margins.
    EXPECT_TRUE(out.contains(QByteArray("\\cellx") + QByteArray::number(qRound(200.0 * 277 / 380 / 25.4 * 1440))
                             + "\\clbrdrl"));
    // 277 mm is 15704 twips, so the last boundary lands exactly on the right margin.
    EXPECT_TRUE(out.contains("\\cellx15704\\pard"));
    // pandoc must still read the file without error.
    EXPECT_EQ(runTool(QStringLiteral("pandoc"), {QStringLiteral("-f"), QStringLiteral("rtf"), QStringLiteral("-t"),
                                                 QStringLiteral("json"), c.DestFile}),
              0);
}
