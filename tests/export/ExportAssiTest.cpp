/*
 * Tests for the export format helpers and for TExportAssi. The helpers turn format names to and
 * from text, give display captions and map each format to a print or report kind. The TExportAssi
 * tests check its defaults, that its list setters copy, its hook for HTML code, and that
 * SkipNotSelRecords does nothing when no record events are bound. The round-trip checks pass a
 * default different from the expected value, so a pass proves the name was actually recognised.
 */
#include "export/ExportAssi.h"

#include <gtest/gtest.h>

TEST(ExpFormat, NamesCaptionsAndPrintKinds)
{
    struct Case {
        TExpFormat format;
        const char *name, *caption;
        TPrintExportFmt print, printToClipboard;
    } cases[] = {
        {efTXT, "efTXT", "TXT", pefPrint, pefPrint},
        {efWord, "efWord", "Word", pefPrint, pefPrint},
        {efRTF, "efRTF", "RTF (Word / OpenOffice Writer)", pefPrint, pefPrint},
        {efRTFImage, "efRTFImage", "RTF Bild", pefRTFImage, pefRTFImage},
        {efExcel, "efExcel", "Excel", pefPrint, pefPrint},
        {efHTML, "efHTML", "HTML", pefPrint, pefPrint},
        {efXML, "efXML", "XML", pefPrint, pefPrint},
        {efCSV, "efCSV", "CSV (Excel / OpenOffice Calc)", pefPrint, pefPrint},
        {efPDF, "efPDF", "PDF", pefPDF, pefPDF},
        {efPrint, "efPrint", "Drucken", pefPrint, pefPrint},
        {efImage, "efImage", "Bilddatei", pefImage, pefClipboardImage},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(ExpFormatToStr(c.format), QString::fromUtf8(c.name));
        // efTXT is used as the default for efHTML and efHTML for every other format, so the
        // default never equals the format being parsed.
        EXPECT_EQ(StrToExpFormat(QString::fromUtf8(c.name), efHTML == c.format ? efTXT : efHTML), c.format)
            << c.name;
        EXPECT_EQ(ExpFormatToCaption(c.format), QString::fromUtf8(c.caption));
        // Only efImage depends on the target: pefImage for a file, pefClipboardImage for the
        // clipboard. efRTFImage and efPDF map to their own kinds, and the other listed formats map
        // to pefPrint.
        EXPECT_EQ(ExpFormatToPrintExport(c.format, false), c.print) << c.name;
        EXPECT_EQ(ExpFormatToPrintExport(c.format, true), c.printToClipboard) << c.name;
    }
    EXPECT_EQ(ExpFormatToCaption(TExpFormat(11)), QStringLiteral("???"));
}

TEST(ExpFormat, UnknownNamesGiveTheDefault)
{
    // Only the full name is recognised: a missing "ef" prefix, trailing characters, a "pef" name
    // or a leading blank all give the default.
    for (const char *name : {"", "PDF", "ef", "efPDFx", "pefPDF", " efPDF"})
        EXPECT_EQ(StrToExpFormat(QString::fromUtf8(name), efCSV), efCSV) << name;
    // Read back without regard to ASCII case, like every stored name.
    EXPECT_EQ(StrToExpFormat(QStringLiteral("EFPDF"), efCSV), efPDF);
}

TEST(FieldNamesDisplayType, NamesRoundTrip)
{
    for (TFieldNamesDisplayType t : {fndNone, fndNames, fndCaption})
        EXPECT_EQ(StrToFieldNamesDisplayType(FieldNamesDisplayTypeToStr(t), t == fndNone ? fndCaption : fndNone), t);
    EXPECT_EQ(FieldNamesDisplayTypeToStr(fndNames), QStringLiteral("fndNames"));
    // A name without its "fnd" prefix is not recognised and gives the default.
    EXPECT_EQ(StrToFieldNamesDisplayType(QStringLiteral("Names"), fndCaption), fndCaption);
}

TEST(ExportAssi, NewComponent)
{
    QObject owner;
    // No delete follows: the QObject parent frees the component when owner goes out of scope.
    auto *assi = new TExportAssi(&owner);   // freed by its owner
    EXPECT_EQ(assi->parent(), &owner);
    EXPECT_TRUE(assi->LineSpacingEnabled);
    EXPECT_FALSE(assi->ConfigFields);
    EXPECT_EQ(assi->ExpFormat, efTXT);
    EXPECT_EQ(assi->RecNo, 0);
    EXPECT_EQ(assi->HtmlTemplateID, 0);
    // A new assistant writes its settings file as Unicode, and has an empty file name and empty
    // owning field lists.
    EXPECT_EQ(assi->IniFormat, sifUnicode);
    EXPECT_TRUE(assi->IniFileName.isEmpty());
    EXPECT_EQ(assi->Fields().Count(), 0);
    EXPECT_TRUE(assi->Fields().OwnsObjects());
    EXPECT_TRUE(assi->FieldsHeader().OwnsObjects());
    EXPECT_EQ(assi->SelectedKeys().Count(), 0);
}

TEST(ExportAssi, SettingListsCopiesThem)
{
    TExportAssi assi;
    TExpFieldList given;
    auto *f = new TExpField;
    f->Name = QStringLiteral("FileSizeBytes");
    f->SubFields().Add(new TExpField);
    given.Add(f);

    // Both setters copy the given list deeply: renaming f afterwards and freeing given at the end
    // of the test leave the assistant's copies, and their sub-fields, untouched.
    assi.SetFields(given);
    assi.SetFieldsHeader(given);
    f->Name = QStringLiteral("changed");
    ASSERT_EQ(assi.Fields().Count(), 1);
    EXPECT_NE(assi.Fields()[0], f);
    EXPECT_EQ(assi.Fields()[0]->Name, QStringLiteral("FileSizeBytes"));
    EXPECT_EQ(assi.Fields()[0]->SubFields().Count(), 1);
    EXPECT_EQ(assi.FieldsHeader()[0]->Name, QStringLiteral("FileSizeBytes"));

    TStringList keys;
    keys.Add(QStringLiteral("k1"));
    assi.SetSelectedKeys(keys);
    // Clearing the caller's list after SetSelectedKeys shows that the keys were copied too.
    keys.Clear();
    ASSERT_EQ(assi.SelectedKeys().Count(), 1);
    EXPECT_EQ(assi.SelectedKeys()[0], QStringLiteral("k1"));
}

TEST(ExportAssi, HtmlCodeComesFromTheHostWhenBound)
{
    TExportAssi assi;
    QString code = QStringLiteral("<tr>");
    // With OnGetHtmlCode unbound, DoGetHtmlCode returns the code unchanged.
    assi.DoGetHtmlCode(hcLineBegin, code);
    EXPECT_EQ(code, QStringLiteral("<tr>"));

    THtmlPart seen = hcAfterLastRecord;
    TExportAssi *sender = nullptr;
    // Once bound, the handler receives the assistant, the part and the code by reference, and may
    // extend the code.
    assi.OnGetHtmlCode = [&](TExportAssi *s, THtmlPart part, QString &c) {
        sender = s;
        seen = part;
        c += QStringLiteral("<td>");
    };
    assi.DoGetHtmlCode(hcCellBegin, code);
    EXPECT_EQ(code, QStringLiteral("<tr><td>"));
    EXPECT_EQ(seen, hcCellBegin);
    EXPECT_EQ(sender, &assi);
}

TEST(ExportAssi, SkipNotSelRecordsWithoutRecordSourceDoesNothing)
{
    TExportAssi assi;
    int fired = 0;
    assi.OnNextRecord = [&](TExportAssi *) { ++fired; };
    // An index field and a selected key are set, so skipping would be possible. With no
    // OnHasNextRecord bound, SkipNotSelRecords moves through no records: OnNextRecord never fires
    // and RecNo stays 3.
    assi.IndexFieldName = QStringLiteral("Key");
    assi.SelectedKeys().Add(QStringLiteral("k"));
    assi.RecNo = 3;
    assi.SkipNotSelRecords();
    EXPECT_EQ(fired, 0);
    EXPECT_EQ(assi.RecNo, 3);
}
