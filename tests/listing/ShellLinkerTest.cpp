/*
 * Checks the shortcut reader against shortcuts built by MakeLnk. It covers fields read from a file
 * and from bytes in memory, exiftool's reading of the description, inputs that are no shortcut,
 * truncated and patched shortcuts, and the mapping of show commands. One TLinkInfo is reused
 * across reads, so several expectations also check what a read leaves behind in it.
 */
#include "listing/ShellLinker.h"

#include "ReaderFixtures.h"
#include "common/TestFiles.h"

#include <QRandomGenerator>
#include <gtest/gtest.h>

TEST(ShellLinker, ReadsShortcutFields)
{
    QTemporaryDir dir;
    LinkSpec spec;
    spec.Description = "Prüfbericht 2024";
    spec.WorkDir = "C:\\Daten";
    spec.Arguments = "/p \"x y\"";
    spec.IconIndex = -3;
    // Show command 7 is expected to read as minimized, the same state as 2 in the ShowCommands
    // table below.
    spec.ShowCmd = 7;
    spec.HotKey = 0x0641;
    const QString path = writeFile(dir, "Bericht.lnk", MakeLnk(spec));
    TLinkInfo info;
    ASSERT_TRUE(GetLinkInfo(path, info));
    EXPECT_EQ(info.Description, "Prüfbericht 2024");
    EXPECT_EQ(info.Description, ExifTool(path, "Description"));
    EXPECT_EQ(info.Target, "C:\\Daten\\bericht.txt");
    EXPECT_EQ(info.WorkDir, "C:\\Daten");
    EXPECT_EQ(info.Parameters, "/p \"x y\"");
    EXPECT_EQ(info.IconPath, info.Target);   // no icon of its own
    EXPECT_EQ(info.IconIndex, -3);
    EXPECT_EQ(info.ShowState, ssMinimized);
    EXPECT_EQ(info.HotKey, 0x0641);
    EXPECT_EQ(info.CLSID.size(), 22);

    // Windows-1252 strings, an icon of its own
    spec.Unicode = false;
    spec.IconLocation = "C:\\Symbole\\ä.ico";
    // The same builder output is read from memory through TReaderInput, with no file involved.
    ASSERT_TRUE(GetLinkInfo(TReaderInput(MakeLnk(spec)), info));
    EXPECT_EQ(info.Description, "Prüfbericht 2024");
    EXPECT_EQ(info.IconPath, "C:\\Symbole\\ä.ico");
}

TEST(ShellLinker, WhatIsNoShortcut)
{
    TLinkInfo info;
    LinkSpec spec;
    spec.Description = "Text";
    // a virtual folder: item list only, no path
    spec.LinkInfo = false;
    ASSERT_TRUE(GetLinkInfo(TReaderInput(MakeLnk(spec)), info));
    EXPECT_TRUE(info.Target.isEmpty());
    EXPECT_TRUE(info.IconPath.isEmpty());
    EXPECT_EQ(info.Description, "Text");
    // neither item list nor link information
    spec.IdList = false;
    EXPECT_FALSE(GetLinkInfo(TReaderInput(MakeLnk(spec)), info));

    QTemporaryDir dir;
    QByteArray noise(4096, '\0');
    QRandomGenerator gen(23);
    for (char &c : noise)
        c = char(gen.bounded(256));
    // The generator is seeded, so the noise is the same on each run. info held "Text" after the
    // successful read above and must be empty after the failing reads.
    EXPECT_FALSE(GetLinkInfo(writeFile(dir, "x.lnk", noise), info));
    EXPECT_TRUE(info.Description.isEmpty());
    EXPECT_FALSE(GetLinkInfo(dir.filePath("fehlt.lnk"), info));
    EXPECT_FALSE(GetLinkInfo(dir.path(), info));
}

TEST(ShellLinker, CraftedShortcutsStayInsideTheData)
{
    LinkSpec spec;
    spec.Description = "Beschreibung";
    spec.IconLocation = "icon.ico";
    const QByteArray good = MakeLnk(spec);
    TLinkInfo info;
    // every cut
    for (qsizetype n = 0; n < good.size(); ++n) {
        // Each prefix of the valid shortcut, from empty to one byte short, may fail, but any
        // description it yields must be a start of the full one.
        GetLinkInfo(TReaderInput(good.left(n)), info);
        EXPECT_TRUE(QString("Beschreibung").startsWith(info.Description)) << n;
    }
    // Copies the valid shortcut, overwrites bytes from Offset on and passes the result to SaveSeed
    // under "lnk".
    auto patched = [&](int Offset, std::initializer_list<int> b) {
        QByteArray d = good;
        int i = 0;
        for (int v : b)
            d[Offset + i++] = char(v);
        SaveSeed("lnk", d);
        return d;
    };
    // Link information starts after the 76-byte header, a 2-byte item-list size and 22 bytes of
    // item list. The base path offset field lies 16 bytes in and the suffix offset field 24 bytes
    // in.
    const int linkInfo = 76 + 2 + 22;
    struct Case {
        const char *What;
        QByteArray Data;
    } cases[] = {
        {"id list past the end", patched(76, {0xFF, 0xFF})},
        {"link info size wrapping", patched(linkInfo, {0xFC, 0xFF, 0xFF, 0xFF})},
        {"base path offset past the info", patched(linkInfo + 16, {0xF0, 0xFF, 0xFF, 0x7F})},
        {"suffix offset wrapping", patched(linkInfo + 24, {0xFF, 0xFF, 0xFF, 0xFF})},
        {"string count past the end", patched(good.size() - 4 - 18 - 2 - 24, {0xFF, 0xFF})},
    };
    // The last case counts back from the end: 4 bytes, then 18 (a count plus "icon.ico" as 8
    // UTF-16 units), then 2 and 24 (the count and 12 UTF-16 units of the description). That lands
    // on the description's count.
    for (const Case &c : cases) {
        GetLinkInfo(TReaderInput(c.Data), info);
        // The bounds are the description's 12 characters and twice the 20-character target, so a
        // size or offset read past the strings would show as a longer text.
        EXPECT_LE(info.Description.size(), 12) << c.What;
        EXPECT_LE(info.Target.size(), 40) << c.What;
    }
}

TEST(ShellLinker, ShowCommands)
{
    struct Case {
        int Cmd;
        TShowState Want;
    } cases[] = {{1, ssNormal}, {2, ssMinimized}, {3, ssMaximized}, {7, ssMinimized}, {0, ssNormal}, {-1, ssNormal}};
    // Commands 1, 2 and 3 map to their own states, and 7 also maps to minimized. 0 and -1 fall
    // back to normal.
    for (const Case &c : cases)
        EXPECT_EQ(CmdShowToShowState(c.Cmd), c.Want) << c.Cmd;
}
