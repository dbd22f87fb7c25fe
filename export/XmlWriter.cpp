// The XML writer: a data packet with one field declaration per column and one
// empty ROW element per record, its values in attributes. Everything after
// the byte-order mark is ASCII.
#include "ExportWriter.h"

#include "foundation/TavTypes.h"

namespace {

void appendReference(QString &r, char32_t code)
{
    r += QStringLiteral("&#");
    r += QString::number(code);
    r += u';';
}

// An attribute value: markup characters as entities, line breaks and tabs as
// references (a parser would read raw ones as blanks), everything above 127
// as a reference; characters XML does not allow are left out.
QString XmlAttr(const QString &s)
{
    QString r;
    r.reserve(s.size() + 8);
    const qsizetype n = s.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = s[i].unicode();
        switch (c) {
        case u'&': r += QStringLiteral("&amp;"); continue;
        case u'<': r += QStringLiteral("&lt;"); continue;
        case u'>': r += QStringLiteral("&gt;"); continue;
        case u'"': r += QStringLiteral("&quot;"); continue;
        case u'\t':
        case u'\n':
        case u'\r': appendReference(r, c); continue;
        default: break;
        }
        if (c < 0x20 || c == 0xFFFE || c == 0xFFFF)
            continue;
        if (c < 128) {
            r += QChar(c);
            continue;
        }
        if (QChar::isHighSurrogate(c) && i + 1 < n && s[i + 1].isLowSurrogate()) {
            appendReference(r, QChar::surrogateToUcs4(c, s[i + 1].unicode()));
            ++i;
        } else if (QChar::isSurrogate(c)) {
            appendReference(r, 0xFFFD);  // a lone surrogate is no character
        } else {
            appendReference(r, c);
        }
    }
    return r;
}

class TXmlWriter : public TExportWriter {
public:
    using TExportWriter::TExportWriter;

    bool HasGroupsAndFooter() const override { return false; }

    void WriteHeading() override
    {
        OutputLn(QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n"
                                "<DATAPACKET Version=\"2.0\">\r\n<METADATA>\r\n<FIELDS>"));
        for (int i = 0; i < FieldCount(); ++i) {
            const TExpField &f = *m_ctx.Work[i];
            OutputLn(QStringLiteral("<FIELD FieldName=\"") + f.Name + QStringLiteral("\" DisplayLabel=\"")
                     + XmlAttr(f.Caption) + QStringLiteral("\" FieldType=") + ContentTypeToXML(f.ContentType)
                     + QStringLiteral(" FieldClass=\"TField\"/>"));
        }
        OutputLn(QStringLiteral("</FIELDS>\r\n</METADATA>\r\n<ROWDATA>"));
    }

    void LineBegin(QString &Line) override { Line += QStringLiteral("<ROW"); }
    void AppendGroupRow(QString &, const TStringList &) override {}

    void AppendCell(QString &Line, int Index, const TExpField &Field, const QString &Value) override
    {
        Line += u' ';
        Line += Field.Name;
        Line += QStringLiteral("=\"");
        Line += XmlAttr(Value);
        Line += u'"';
    }

    void LineEnd(QString &Line) override { Line += QStringLiteral("/>"); }
    void WriteEnd() override { OutputLn(QStringLiteral("</ROWDATA>\r\n</DATAPACKET>")); }
};

}  // namespace

std::unique_ptr<TExportWriter> CreateXmlWriter(const TExportWriterContext &Context)
{
    return std::make_unique<TXmlWriter>(Context);
}
