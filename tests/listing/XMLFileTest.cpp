/*
 * Tests TXMLFile's path-based reading and writing. Paths name elements from the root down,
 * separated by backslashes, and may add an attribute name. Load parses one shared document with or
 * without case-sensitive names. The write test builds a document, saves it and reloads it into a
 * second object to check what was stored. The last test checks that failed loads leave reads on
 * their defaults.
 */
#include "listing/XMLFile.h"

#include "common/SeedCorpus.h"

#include <gtest/gtest.h>

namespace {

const QByteArray kDoc = R"(<?xml version="1.0" encoding="UTF-8"?>
<cp:coreProperties xmlns:cp="c" xmlns:dc="d">
  <dc:title>Titel <![CDATA[mit]]> Text</dc:title>
  <cp:lastPrinted>2018-04-04T10:20:30Z</cp:lastPrinted>
  <stats pages="12 pages" words="345" flag="1" color="0000FF" day="2024-02-29" time="13:14:15" bad="x"/>
  <list><Item>a</Item><item2>b</item2><other>c</other><ITEMx>d</ITEMx></list>
</cp:coreProperties>)";

TXMLFile Load(bool CaseSensitive)
{
    // The seed is the path line followed by the document, handed to SaveSeed under "xml".
    SaveSeed("xml", "cp:coreProperties\\dc:title\n" + kDoc);
    TXMLFile x;
    if (!CaseSensitive)
        x.Options.Exclude(xoCaseSensitive);
    EXPECT_TRUE(x.LoadFromBytes(kDoc));
    return x;
}

} // namespace

TEST(XMLFile, ReadsTextsAndAttributesByPath)
{
    TXMLFile x = Load(true);
    // The title's text and its CDATA section are joined into one string.
    EXPECT_EQ(x.ReadString("cp:coreProperties\\dc:title", "-"), "Titel mit Text");
    // an element that lacks the attribute answers the default, not its text
    EXPECT_EQ(x.ReadString("cp:coreProperties\\dc:title", "lang", "-"), "-");
    EXPECT_EQ(x.ReadString("cp:coreProperties\\nothing", "-"), "-");
    // paths start at the root element: its name is part of the path
    EXPECT_EQ(x.ReadString("dc:title", "-"), "-");
    // by default names compare with regard to case
    EXPECT_EQ(x.ReadString("cp:coreProperties\\cp:LastPrinted", "-"), "-");

    const QString stats = "cp:coreProperties\\stats";
    struct Case {
        const char *Attr;
        int Want;
    } ints[] = {{"words", 345}, {"pages", 7}, {"missing", 7}};
    for (const Case &c : ints)
        EXPECT_EQ(x.ReadInteger(stats, c.Attr, 7), c.Want) << c.Attr;
    EXPECT_TRUE(x.ReadBool(stats, "flag", false));
    EXPECT_FALSE(x.ReadBool(stats, "words", true));   // only "1" is true
    EXPECT_TRUE(x.ReadBool(stats, "missing", true));
    EXPECT_EQ(x.ReadColor(stats, "color", 5), 0x0000FF);   // blue, green, red: pure red
    // An unreadable color read through the file answers the default.
    EXPECT_EQ(x.ReadColor(stats, "bad", 5), 5);

    const TXMLAttributes a = x.FindNode(stats, false).Attributes();
    // Read through the attributes object, the same unreadable color answers 0x1FFFFFFF instead of
    // the default; a missing one still gives the default.
    EXPECT_EQ(a.ReadColor("bad", 5), 0x1FFFFFFF);
    EXPECT_EQ(a.ReadColor("missing", 0x123456), 0x123456);
    // 2024-02-29 is a valid leap day and must read as that date.
    EXPECT_EQ(a.ReadDate("day", 0), EncodeDate(2024, 2, 29));
    EXPECT_DOUBLE_EQ(a.ReadTime("time", 0), EncodeTime(13, 14, 15, 0));
    EXPECT_EQ(a.ReadDate("bad", 3), 3);
}

TEST(XMLFile, CaseInsensitiveNamesAndAutoRoot)
{
    TXMLFile x = Load(false);
    // With case-insensitive names, the upper-case root and LastPrinted still match.
    EXPECT_EQ(x.ReadString("CP:COREPROPERTIES\\cp:LastPrinted", "-"), "2018-04-04T10:20:30Z");
    x.AutoRoot = true;
    // With AutoRoot, a path that lacks the root element gets the root's name in front.
    EXPECT_EQ(x.GetFullNode("dc:title"), "cp:coreProperties\\dc:title");
    EXPECT_EQ(x.ReadString("dc:title", "-"), "Titel mit Text");

    TStringList l;
    // Children whose names start with "item" in any case are collected in order; <other> is
    // skipped.
    x.RootNode().ReadStrings("list", "item", &l);
    ASSERT_EQ(l.Count(), 3);
    EXPECT_EQ(l[0], "a");
    EXPECT_EQ(l[1], "b");
    EXPECT_EQ(l[2], "d");
}

TEST(XMLFile, WritesCreateNodesOnlyWhenAllowed)
{
    TXMLFile x;
    // Without xoNodeAutoCreate, the missing nodes are not made, so the write fails.
    EXPECT_FALSE(x.WriteString("Settings\\Page\\Title", "nein"));
    x.Options.Include(xoNodeAutoCreate);
    // The ampersand and angle brackets must survive the save and reload as text.
    EXPECT_TRUE(x.WriteString("Settings\\Page\\Title", "Überschrift & <mehr>"));
    EXPECT_TRUE(x.WriteInteger("Settings\\Page", "Width", -210));
    EXPECT_TRUE(x.WriteBool("Settings\\Page", "Landscape", true));
    EXPECT_TRUE(x.WriteColor("Settings\\Page", "Back", true, 0x123456));
    EXPECT_TRUE(x.WriteColor("Settings\\Page", "Fore", false, 0x123456));
    // a second root element cannot be made
    EXPECT_FALSE(x.WriteString("Other\\Node", "x"));
    // The CR LF text is split into two Line elements.
    x.RootNode().WriteStrings("Lines", "Line", "eins\r\nzwei");

    TXMLFile y;
    ASSERT_TRUE(y.LoadFromBytes(x.SaveToBytes()));
    EXPECT_EQ(y.ReadString("Settings\\Page\\Title", ""), "Überschrift & <mehr>");
    EXPECT_EQ(y.ReadInteger("Settings\\Page", "Width", 0), -210);
    EXPECT_TRUE(y.ReadBool("Settings\\Page", "Landscape", false));
    EXPECT_EQ(y.ReadString("Settings\\Page", "Back", ""), "123456");
    // WriteColor with false stores the three bytes in reverse order.
    EXPECT_EQ(y.ReadString("Settings\\Page", "Fore", ""), "563412");
    TStringList l;
    y.RootNode().ReadStrings("Lines", "Line", &l);
    ASSERT_EQ(l.Count(), 2);
    EXPECT_EQ(l[1], "zwei");
}

TEST(XMLFile, MalformedDocumentReadsDefaults)
{
    TXMLFile x;
    // Mismatched tags fail to load, and reads then answer their defaults; an empty input behaves
    // the same.
    EXPECT_FALSE(x.LoadFromBytes("<a><b>text</a>"));
    EXPECT_EQ(x.ReadString("a\\b", "-"), "-");
    EXPECT_FALSE(x.LoadFromBytes(QByteArray()));
    EXPECT_EQ(x.ReadInteger("a", 4), 4);
}
