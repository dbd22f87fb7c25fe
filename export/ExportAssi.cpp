/*
 * Converts the export enums to and from the names that settings store and to German captions, and
 * maps export formats onto the printing tool's outputs. It also gives the export component its
 * owned lists and its entry point. Execute hands the component to one process-wide runner, which
 * SetExportAssiRunner swaps; when no runner is set, Execute only checks IniFileName and returns.
 */
#include "ExportAssi.h"

#include <iterator>

namespace {

// The table is indexed by the TExpFormat value, so its order must follow the enum; the
// static_assert catches a wrong count but not a reordering.
const char16_t *const kExpFormatNames[] = {
    u"efTXT", u"efWord", u"efRTF", u"efRTFImage", u"efExcel", u"efHTML",
    u"efXML", u"efCSV", u"efPDF", u"efPrint", u"efImage",
};
static_assert(std::size(kExpFormatNames) == efImage + 1);

const char16_t *const kFieldNamesDisplayTypeNames[] = {u"fndNone", u"fndNames", u"fndCaption"};
static_assert(std::size(kFieldNamesDisplayTypeNames) == fndCaption + 1);

// Stored names are matched the way they were always read back: without
// regard to the case of ASCII letters.
template <size_t N>
int indexOfName(const char16_t *const (&names)[N], const QString &name)
{
    // This is a linear search, and the first name that matches wins.
    for (size_t i = 0; i < N; ++i)
        if (SameText(QString::fromUtf16(names[i]), name))
            return int(i);
    return -1;
}

// The stored name of an enum value; empty for a value outside the table.
template <size_t N>
QString nameAt(const char16_t *const (&names)[N], int i)
{
    return i >= 0 && size_t(i) < N ? QString::fromUtf16(names[i]) : QString();
}

template <typename E, size_t N>
E valueOfName(const char16_t *const (&names)[N], const QString &name, E def)
{
    const int i = indexOfName(names, name);
    // A name that is not found yields the given default, so an unknown stored value falls back
    // instead of failing.
    return i < 0 ? def : E(i);
}

} // namespace

QString ExpFormatToCaption(TExpFormat ExpFormat)
{
    switch (ExpFormat) {
    case efTXT: return QStringLiteral("TXT");
    case efWord: return QStringLiteral("Word");
    case efRTF: return QStringLiteral("RTF (Word / OpenOffice Writer)");
    case efRTFImage: return QStringLiteral("RTF Bild");
    case efExcel: return QStringLiteral("Excel");
    case efHTML: return QStringLiteral("HTML");
    case efXML: return QStringLiteral("XML");
    case efCSV: return QStringLiteral("CSV (Excel / OpenOffice Calc)");
    case efPDF: return QStringLiteral("PDF");
    case efPrint: return QStringLiteral("Drucken");
    case efImage: return QStringLiteral("Bilddatei");
    }
    // Reached only for a value outside the enum, such as one cast from an int.
    return QStringLiteral("???");
}

QString ExpFormatToStr(TExpFormat ExpFormat)
{
    return nameAt(kExpFormatNames, ExpFormat);
}

TExpFormat StrToExpFormat(const QString &Name, TExpFormat Default)
{
    return valueOfName(kExpFormatNames, Name, Default);
}

QString FieldNamesDisplayTypeToStr(TFieldNamesDisplayType Value)
{
    return nameAt(kFieldNamesDisplayTypeNames, Value);
}

TFieldNamesDisplayType StrToFieldNamesDisplayType(const QString &Name, TFieldNamesDisplayType Default)
{
    return valueOfName(kFieldNamesDisplayTypeNames, Name, Default);
}

TPrintExportFmt ExpFormatToPrintExport(TExpFormat ExpFormat, bool ToClipboard)
{
    switch (ExpFormat) {
    case efRTFImage: return pefRTFImage;
    case efPDF: return pefPDF;
    // Only page images distinguish clipboard from file; every format not listed here, text formats
    // included, maps to printing.
    case efImage: return ToClipboard ? pefClipboardImage : pefImage;
    default: return pefPrint;
    }
}

// ---------------------------------------------------------------- TExportAssi

namespace {

TExportAssiRunner &exportAssiRunner()
{
    // A function-local static is built on first use, so a runner can be set before any other
    // global of this file exists.
    static TExportAssiRunner runner;
    return runner;
}

} // namespace

TExportAssiRunner SetExportAssiRunner(TExportAssiRunner Runner)
{
    // The old runner is moved out before the new one is moved in, so the caller gets it back
    // intact.
    TExportAssiRunner previous = std::move(exportAssiRunner());
    exportAssiRunner() = std::move(Runner);
    return previous;
}

// The true passed to both field lists makes them own their fields, so the setters' item-by-item
// copies belong to the component.
TExportAssi::TExportAssi(QObject *Owner)
    : QObject(Owner),
      m_fields(std::make_unique<TExpFieldList>(true)),
      m_fieldsHeader(std::make_unique<TExpFieldList>(true)),
      m_selectedKeys(std::make_unique<TStringList>())
{
}

TExportAssi::~TExportAssi() = default;

void TExportAssi::Execute()
{
    if (IniFileName.isEmpty())
        throw Exception(QStringLiteral("IniFileName darf nicht leer sein"));
    // An empty runner is skipped silently, so Execute then returns without any export.
    if (const TExportAssiRunner &runner = exportAssiRunner())
        runner(*this);
}

void TExportAssi::DoGetHtmlCode(THtmlPart Part, QString &Code)
{
    if (OnGetHtmlCode)
        OnGetHtmlCode(this, Part, Code);
}

void TExportAssi::SkipNotSelRecords()
{
}
