/*
 * Exercises the path, file-name and message helpers of TavUtilPaths with GoogleTest: joining and
 * splitting paths, wildcard masks, validating names and folders with their German messages, unique
 * names, the overwrite question for a series of files, folder creation, appending to text files,
 * file filters, and shortening paths to a pixel width. Tests that would show a dialog create a
 * ScriptedBoxes; its handler scope replaces message boxes while it lives, returns scripted answers
 * in order and records every question. Filesystem tests work inside a QTemporaryDir. Each block
 * builds its own ScriptedBoxes, so answers and records never carry over between blocks.
 */
#include "foundation/Dialogs.h"
#include "foundation/TavUtilPaths.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFontMetrics>
#include <QTemporaryDir>
#include <vector>

namespace {

// Creates or truncates the file. ASSERT_TRUE in a void helper only returns from the helper, so the
// calling test carries on.
void touch(const QString &name, const QByteArray &content = QByteArray())
{
    QFile f(name);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(content);
}

// Answers message boxes from a script and records what was asked.
struct ScriptedBoxes {
    // One recorded question: its text, box type and offered buttons.
    struct Asked {
        QString msg;
        TMsgDlgType type;
        TMsgDlgButtons buttons;
    };
    // Answers are taken from the front, one per box shown.
    std::vector<int> answers;
    std::vector<Asked> asked;
    // Declared after answers and asked, so it is built after them and destroyed before them, and
    // the handler never touches members that are gone.
    TMessageDlgHandlerScope scope;

    explicit ScriptedBoxes(std::vector<int> a = {})
        : answers(std::move(a)), scope([this](const QString &msg, TMsgDlgType type, TMsgDlgButtons buttons) {
              asked.push_back({msg, type, buttons});
              // Once the script runs out, every further box is answered with mrCancel.
              if (answers.empty())
                  return int(mrCancel);
              const int res = answers.front();
              answers.erase(answers.begin());
              return res;
          })
    {
    }
};

} // namespace

TEST(Paths, JoiningAndSplitting)
{
    // Each row calls the function while the array is built and pairs the result with the wanted
    // text.
    struct { QString got, want; } cases[] = {
        {ConcatPath("/a/", "/b"), "/a/b"},
        {ConcatPath("/a", "./b"), "/a/b"},
        {ConcatPath("/a", "b"), "/a/b"},
        {ConcatPath("", "b"), "b"},
        {ConcatPath("/a", ""), "/a"},
        {ConcatPath("/", ""), "/"},
        {ConcatPath("/", "/"), "/"},
        {ConcatPath("/", "b"), "/b"},
        {ConcatPath("/a", "b/", "/c"), "/a/b/c"},
        {ConcatURL("http://x.de", "/y.txt"), "http://x.de/y.txt"},
        {ExtractLastDir("/a/b/c/", u'/', 2), "b/c"},
        {ExtractLastDir("/a/b/c/", u'/', 1), "c"},
        {ExtractLastDir("/a/b/c/", u'/', 5), "/a/b/c"},
        {ExtractLastDir("/a/b/c", u'/', 3), "a/b/c"},
        {ExtractLastDir("/", u'/', 1), "/"},
        {ExtractLastDir("", u'/', 1), ""},
        {DelLastDirOrFile("/a/b/"), "/a/"},
        {DelLastDirOrFile("/a/b"), "/a/"},
        {DelLastDirOrFile("/a"), "/"},
        {DelLastDirOrFile("/"), "/"},
        {DelLastDirOrFile("name"), ""},
        {RemoveTrailingBackslash("/"), "/"},
        {RemoveTrailingBackslash("/a/"), "/a"},
        {RemoveTrailingBackslash("/a"), "/a"},
        {RemoveTrailingBackslash(""), ""},
        {ChangeFileExtTav("/x.y/file", "txt"), "/x.y/file.txt"},
        {ChangeFileExtTav("/a/file.pdf", ".txt"), "/a/file.txt"},
        {ChangeFileExtTav("/a/file.pdf", ""), "/a/file."},
        {ChangeFileExtTav("", "txt"), ""},
        {DeleteFileExt("/x.y/file"), "/x.y/file"},
        {DeleteFileExt("/a/b.tar.gz"), "/a/b.tar"},
        {FileNameInsertNr("page.png", 7, 3, "_"), "page_007.png"},
        {FileNameInsertNr("/x.y/page", 7, 3, "_"), "/x.y/page_007"},
        {FileNameInsertNr("page.png", 1234, 3, "-"), "page-1234.png"},
        {FileNameInsertNr("page.png", 7, 0, "_"), "page.png"},
    };
    // The rows show the rules. Duplicate separators and "./" are merged. A count larger than the
    // depth gives the whole path without its trailing slash. DelLastDirOrFile keeps the separator.
    // An empty extension keeps the dot. FileNameInsertNr pads 7 to 007, keeps 1234 whole and does
    // nothing for width 0.
    for (auto &c : cases)
        EXPECT_EQ(c.got, c.want);
}

TEST(Paths, Tests)
{
    // Comparison is case-sensitive and ignores a trailing slash.
    EXPECT_FALSE(SameDir("/Data", "/data/"));
    EXPECT_TRUE(SameDir("/data", "/data/"));
    EXPECT_TRUE(SameDir("/", "/"));
    // A double-slash path is not treated as UNC; any absolute path has a drive, and "/" alone
    // counts as drive-only.
    EXPECT_FALSE(IsUNC("//server/share"));
    EXPECT_TRUE(HasDrive("/home"));
    EXPECT_FALSE(HasDrive("home/x"));
    EXPECT_TRUE(HasDriveOnly("/"));
    EXPECT_FALSE(HasDriveOnly("/home"));
    EXPECT_FALSE(HasDriveOnly(""));
    EXPECT_TRUE(IsMountRoot("/"));
    QTemporaryDir tmp;
    // A path that does not exist is not a mount root.
    EXPECT_FALSE(IsMountRoot(tmp.path() + "/missing"));
}

TEST(Paths, MaskMatching)
{
    // Matching ignores case, also for ä and Ä. * takes any run including none, and ? takes exactly
    // one character. An empty mask matches nothing, not even an empty string.
    struct { QString mask, str; bool want; } cases[] = {
        {"*.TXT", "readme.txt", true},
        {"a?c", "ABC", true},
        {"a?c", "AC", false},
        {"*", "", true},
        {"", "", false},
        {"", "x", false},
        {"?", "", false},
        {"*a*b", "xxaxxaxb", true},
        {"*a*b", "xxaxxaxbc", false},
        {"*.*", "a.b.c", true},
        {"a*", "a", true},
        {"ä*", "Äpfel.txt", true},
        {"*.jp?g", "bild.JPEG", true},
        {"*.jp?g", "bild.jpg", false},
    };
    for (auto &c : cases)
        EXPECT_EQ(Matches(c.mask, c.str), c.want) << c.mask.toStdString() << " / " << c.str.toStdString();

    // With the third argument true, the mask "*." matches a name without an extension; with false
    // it does not.
    TStringList masks;
    masks.Add("*.");
    EXPECT_TRUE(Matches(masks, "Makefile", true));
    EXPECT_FALSE(Matches(masks, "Makefile", false));
    EXPECT_FALSE(Matches(masks, "main.cpp", true));
    masks.Add("*.CPP");
    EXPECT_TRUE(Matches(masks, "main.cpp", true));
    // In the same mode, "*.*" also accepts a name without a dot.
    TStringList all;
    all.Add("*.*");
    EXPECT_TRUE(Matches(all, "README", true));
}

TEST(Paths, NameAndPathChecks)
{
    // pos is 1-based and points at the bad character; it is 0 for a valid name and for an empty
    // one. Separators, colon, NUL and tab are all rejected.
    struct { QString name; bool valid; int pos; } names[] = {
        {"a|b", false, 2}, {"", false, 0}, {"report.txt", true, 0}, {"a:b", false, 2},
        {"a\\b", false, 2}, {"x/y", false, 2}, {QString("ab") + QChar(0) + "c", false, 3},
        {QString("t") + QChar(9), false, 2},
    };
    for (auto &c : names) {
        int pos = -1;
        EXPECT_EQ(IsValidFileName(c.name, pos), c.valid) << c.name.toStdString();
        EXPECT_EQ(pos, c.pos) << c.name.toStdString();
    }
    int pos = -1;
    // The third argument adds further forbidden characters.
    EXPECT_FALSE(IsValidFileName("a#b", pos, "#"));
    EXPECT_EQ(pos, 2);

    // The message overload builds its text from the field caption and clears it on success.
    QString msg;
    EXPECT_FALSE(IsValidFileName("", msg, "Datei"));
    EXPECT_EQ(msg, "Bitte geben Sie unter \"Datei\" einen Dateinamen an.");
    EXPECT_FALSE(IsValidFileName("a|b", msg, "Datei"));
    EXPECT_EQ(msg, "Der unter \"Datei\" angegebene Dateiname \"a|b\" enthält an Position 2 das ungültige Zeichen \"|\".");
    EXPECT_TRUE(IsValidFileName("ok.txt", msg, "Datei"));
    EXPECT_TRUE(msg.isEmpty());

    // Folders must be absolute. An empty segment is reported at its second slash (position 4 in
    // /a//b), and a trailing slash is allowed.
    struct { QString path; bool valid; QString msg; } paths[] = {
        {"", false, "Bitte geben Sie unter \"Ziel\" einen Ordner an!"},
        {"/a//b", false,
         "Der unter \"Ziel\" angegebene Ordner \"/a//b\" enthält an Position 4 das ungültige Zeichen \"/\"."},
        {"relative/path", false,
         "Der unter \"Ziel\" angegebene Ordner \"relative/path\" enthält kein gültiges Laufwerk oder keinen "
         "gültigen UNC-Servernamen. Bitte ergänzen Sie eine dieser Angaben."},
        {"/a/b*", false,
         "Der unter \"Ziel\" angegebene Ordner \"/a/b*\" enthält an Position 5 das ungültige Zeichen \"*\"."},
        {"/a:b", false,
         "Der unter \"Ziel\" angegebene Ordner \"/a:b\" enthält an Position 3 das ungültige Zeichen \":\"."},
        {"/home/ä/b/", true, ""},
        {"/", true, ""},
    };
    for (auto &c : paths) {
        // m starts non-empty, so the test sees it emptied on success.
        QString m = "x";
        EXPECT_EQ(IsValidPathLng(c.path, m, "Ziel", SMsgNoPath, SMsgNoDrive, SMsgIllegalCharInPath), c.valid)
            << c.path.toStdString();
        EXPECT_EQ(m, c.msg);
    }
}

TEST(Paths, UniqueFileNames)
{
    QTemporaryDir tmp;
    const QString report = tmp.filePath("report.txt");
    // Without the force flag, an unused name comes back as is; with it, a number starting at the
    // given value is always appended.
    EXPECT_EQ(UniqueFileName(report, "_", 1, false), report);
    EXPECT_EQ(UniqueFileName(report, "_", 1, true), tmp.filePath("report_1.txt"));
    touch(report);
    EXPECT_EQ(UniqueFileName(report, "_", 1, false), tmp.filePath("report_1.txt"));
    touch(tmp.filePath("report_1.txt"));
    EXPECT_EQ(UniqueFileName(report, "_", 1, false), tmp.filePath("report_2.txt"));
    // a folder or a dangling link takes the name as well
    QDir(tmp.path()).mkdir("report_2.txt");
    // A link whose target does not exist still blocks its name, so the next free number is 4.
    QFile::link(tmp.filePath("nowhere"), tmp.filePath("report_3.txt"));
    EXPECT_EQ(UniqueFileName(report, "_", 1, false), tmp.filePath("report_4.txt"));
    // Without an extension, the separator and number go at the end.
    EXPECT_EQ(UniqueFileName(tmp.filePath("noext"), "-", 5, true), tmp.filePath("noext-5"));
}

TEST(Paths, OverwriteQuestionInASeries)
{
    QTemporaryDir tmp;
    const QString a = tmp.filePath("p1.png"), b = tmp.filePath("p2.png"), c = tmp.filePath("p3.png");
    touch(a);
    touch(b);
    touch(c);
    {
        // One Yes to all covers the rest of the series: only the first existing file asks, names
        // stay as given, and a new file never asks.
        ScriptedBoxes boxes({mrYesToAll});
        // res holds the answer between calls of one series, and each block starts it at -1.
        int res = -1;
        QString f1 = a, f2 = b, f3 = tmp.filePath("new.png");
        EXPECT_TRUE(UniqueFileNameMultiMsg(res, f1));
        EXPECT_TRUE(UniqueFileNameMultiMsg(res, f2));
        EXPECT_TRUE(UniqueFileNameMultiMsg(res, f3));
        EXPECT_EQ(boxes.asked.size(), 1u);
        EXPECT_EQ(boxes.asked[0].msg, "Die Datei \"" + a + "\" existiert bereits. Überschreiben?");
        EXPECT_EQ(boxes.asked[0].type, mtWarning);
        EXPECT_EQ(boxes.asked[0].buttons, MsgBtns(mbYes, mbNo, mbAbort, mbNoToAll, mbYesToAll));
        EXPECT_EQ(f1, a);
        EXPECT_EQ(f2, b);
    }
    {
        // No renames to the next unique name, Yes keeps the name, and Abort makes the call return
        // false.
        ScriptedBoxes boxes({mrNo, mrYes, mrAbort});
        int res = -1;
        QString f1 = a, f2 = b, f3 = c;
        EXPECT_TRUE(UniqueFileNameMultiMsg(res, f1));
        EXPECT_EQ(f1, tmp.filePath("p1_1.png"));
        EXPECT_TRUE(UniqueFileNameMultiMsg(res, f2));   // asks again after a single No
        EXPECT_EQ(f2, b);
        EXPECT_FALSE(UniqueFileNameMultiMsg(res, f3));
        EXPECT_EQ(boxes.asked.size(), 3u);
    }
    {
        // No to all renames every existing file without asking again.
        ScriptedBoxes boxes({mrNoToAll});
        int res = -1;
        QString f1 = a, f2 = b;
        EXPECT_TRUE(UniqueFileNameMultiMsg(res, f1));
        EXPECT_TRUE(UniqueFileNameMultiMsg(res, f2));
        EXPECT_EQ(f1, tmp.filePath("p1_1.png"));
        EXPECT_EQ(f2, tmp.filePath("p2_1.png"));
        EXPECT_EQ(boxes.asked.size(), 1u);
    }
}

TEST(Paths, ForceDirectories)
{
    QTemporaryDir tmp;
    const QString deep = tmp.filePath("x/y/z");
    {
        // Declining the creation shows the cancel text as a second box, and nothing is created.
        ScriptedBoxes boxes({mrNo});
        EXPECT_FALSE(ForceDirectoriesMsgX(deep, "Ziel", "Abgebrochen.", true));
        ASSERT_EQ(boxes.asked.size(), 2u);
        EXPECT_EQ(boxes.asked[0].msg, "Der Ordner \"" + deep + "\" ist nicht vorhanden. Soll er erstellt werden?");
        EXPECT_EQ(boxes.asked[0].type, mtConfirmation);
        EXPECT_EQ(boxes.asked[1].msg, "Abgebrochen.");
        EXPECT_FALSE(QFileInfo::exists(deep));
    }
    {
        ScriptedBoxes boxes({mrYes});
        EXPECT_TRUE(ForceDirectoriesMsgX(deep, "Ziel", "", true));
        EXPECT_TRUE(QFileInfo(deep).isDir());
        // An existing folder needs no question.
        EXPECT_TRUE(ForceDirectoriesMsgX(deep, "Ziel", "", true));   // exists: no question
        EXPECT_EQ(boxes.asked.size(), 1u);
    }
    {
        ScriptedBoxes boxes;
        // A regular file in the way makes creation fail. With the last flag false, no question is
        // asked and only an error box appears.
        touch(tmp.filePath("file"));
        EXPECT_FALSE(ForceDirectoriesMsgX(tmp.filePath("file/sub"), "Ziel", "", false));
        ASSERT_EQ(boxes.asked.size(), 1u);
        EXPECT_TRUE(boxes.asked[0].msg.contains("konnte aus unbekanntem Grund nicht erstellt werden"));
        EXPECT_EQ(boxes.asked[0].type, mtError);
    }
    {
        ScriptedBoxes boxes;
        // This variant also checks the name part after the last slash. A wildcard (position 4
        // within the name), a missing name and a relative path each show one box, in that order.
        EXPECT_TRUE(ForceDirectoriesMsgAndValidFile(tmp.filePath("new/out.pdf"), "Ziel", "", false));
        EXPECT_TRUE(QFileInfo(tmp.filePath("new")).isDir());
        EXPECT_FALSE(ForceDirectoriesMsgAndValidFile(tmp.filePath("new/out?.pdf"), "Ziel", "", false));
        EXPECT_FALSE(ForceDirectoriesMsgAndValidFile(tmp.filePath("new/"), "Ziel", "", false));
        EXPECT_FALSE(ForceDirectoriesMsgAndValidFile("rel/out.pdf", "Ziel", "", false));
        ASSERT_EQ(boxes.asked.size(), 3u);
        EXPECT_TRUE(boxes.asked[0].msg.contains("an Position 4 das ungültige Zeichen \"?\""));
        EXPECT_EQ(boxes.asked[1].msg, "Bitte geben Sie unter \"Ziel\" einen Dateinamen an.");
        EXPECT_TRUE(boxes.asked[2].msg.contains("kein gültiges Laufwerk"));
    }
}

TEST(Paths, FileAppendWritesAnsiLines)
{
    QTemporaryDir tmp;
    const QString log = tmp.filePath("log.txt");
    // Each call appends one line ending in CR LF, written one byte per character rather than as
    // UTF-8.
    FileAppend(log, "Größe");
    FileAppend(log, "b");
    QFile f(log);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("Gr\xF6\xDF" "e\r\nb\r\n"));
    try {
        // A missing folder is not created; the EInOutError message ends with a line break and the
        // file name.
        FileAppend(tmp.filePath("no/such/dir.txt"), "x");
        FAIL() << "no exception";
    } catch (const EInOutError &e) {
        EXPECT_TRUE(e.Message().endsWith("\r\nDatei: " + tmp.filePath("no/such/dir.txt")));
    }
}

TEST(Paths, FiltersAndExtensions)
{
    // Returns the pattern of the first entry whose caption starts with "Alle" in any case. It is
    // empty when no caption qualifies or the filter has no pattern part.
    EXPECT_EQ(FileFilterGetAllFilter("Bilder (*.jpg)|*.jpg|Alle Dateien (*.*)|*.*|Alle Bilder|*.png"), "*.*");
    EXPECT_EQ(FileFilterGetAllFilter("alle|*.x"), "*.x");
    EXPECT_EQ(FileFilterGetAllFilter("Text|*.txt"), "");
    EXPECT_EQ(FileFilterGetAllFilter("Alle"), "");
    // Extensions are split on semicolons and spaces, with quoted text kept together. Duplicates
    // are dropped ignoring case, keeping the first spelling, empty entries vanish, and the result
    // is sorted.
    EXPECT_EQ(DeleteDuplicateExtensions("mp4;AVI;avi;mkv;mp4"), "AVI;mkv;mp4");
    EXPECT_EQ(DeleteDuplicateExtensions("b a;;\"c d\""), "a;b;c d");
    EXPECT_EQ(DeleteDuplicateExtensions(""), "");
    const QString img = GetImgFilesFilter();
    EXPECT_TRUE(img.contains("*.png"));
    EXPECT_TRUE(img.contains("*.jpg"));
}

TEST(Paths, MinimizeNameDropsLeadingFolders)
{
    // Widths depend on the installed font, so the cases are written as widths of the expected
    // strings instead of pixel numbers.
    const QFontMetrics fm(QFont(QStringLiteral("DejaVu Sans"), 9));
    auto width = [&](const char *s) { return fm.horizontalAdvance(QString::fromUtf8(s)); };
    struct Case {
        const char *path;
        int maxLen;
        const char *expected;
    } cases[] = {
        {"/a/b/c/d/x.txt", width("/a/b/c/d/x.txt"), "/a/b/c/d/x.txt"},
        {"/a/b/c/d/x.txt", width("/a/b/c/d/x.txt") - 1, "/…/c/d/x.txt"},  // "…" is wider than "a"
        {"/aaaa/b/c/d/x.txt", width("/…/b/c/d/x.txt"), "/…/b/c/d/x.txt"},
        {"/a/b/c/d/x.txt", width("/…/d/x.txt"), "/…/d/x.txt"},
        {"/a/b/c/d/x.txt", width("/…/x.txt"), "/…/x.txt"},
        {"/a/b/c/d/x.txt", width("…/x.txt"), "…/x.txt"},
        {"/a/b/c/d/x.txt", 1, "x.txt"},
        {"/x.txt", 1, "x.txt"},
        {"rel/dir/x.txt", width("…/x.txt"), "…/x.txt"},
        {"1.234 Dateien gefunden", 1, "1.234 Dateien gefunden"},
        {"", 0, ""},
    };
    // Leading folders are replaced by "…" one at a time until the text fits, keeping a root slash.
    // If even "…/name" is too wide, only the file name remains, and text without separators comes
    // back unchanged.
    for (const Case &c : cases)
        EXPECT_EQ(MinimizeName(QString::fromUtf8(c.path), fm, c.maxLen), QString::fromUtf8(c.expected)) << c.path;
}
