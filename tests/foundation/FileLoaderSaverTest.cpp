/*
 * Tests the document loader/saver against a scripted host whose message boxes and file dialogs
 * answer from queues and record what they were asked. The scenarios covered are new, open, save
 * and save-as, the recent-files list, read-only refusal, templates and missing required members.
 * Window titles and file filters are tested as well. File contents are written by the host's save
 * callback, so the tests can check which files really reached disk. The recent list is saved to an
 * in-memory ini and reloaded into a second host.
 */
#include "foundation/Dialogs.h"
#include "foundation/FileLoaderSaver.h"
#include "foundation/RegMaster.h"
#include "foundation/TavMemIni.h"

#include "common/TempHome.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// A host with documents in a temporary folder; boxes and dialogs are answered
// from scripted queues and recorded.
struct Host {
    // Holds the documents and is deleted with the host, so every test starts in an empty folder.
    QTemporaryDir dir;
    TRegMasterDlg app;
    TFileLoaderSaver fls;
    QStringList boxes, dialogs, saved, opened;
    QList<int> boxAnswers;        // empty: mrCancel
    QStringList dialogAnswers;    // empty entry or none: cancelled
    // Each box pops the next queued answer, so a test queues exactly as many answers as the boxes
    // it expects to be answered other than with Cancel.
    TMessageDlgHandlerScope box{[this](const QString &msg, TMsgDlgType, TMsgDlgButtons) {
        boxes << msg;
        return boxAnswers.isEmpty() ? int(mrCancel) : boxAnswers.takeFirst();
    }};
    // Restored in the destructor so the dialog handler does not outlive this host or leak into
    // later tests.
    TFileDialogHandler previousDialog;

    // The product prefix, name and version set here reappear in the expected dialog filter and
    // window title below.
    Host()
    {
        app.ProductPrefix = QStringLiteral("Tavrosk");
        app.ProductName = QStringLiteral("Catalox");
        app.Version = QStringLiteral("7.3");
        fls.setObjectName(QStringLiteral("FileLS"));
        fls.AppInfo = &app;
        fls.SetExtension(QStringLiteral("ctlx"));
        // Always succeeds, so a FileNew only stops on the save question or a cancelled dialog.
        fls.OnFileNew = [](TFileLoaderSaver &, const QString &) { return true; };
        fls.OnFileOpen = [this](TFileLoaderSaver &, const QString &f) {
            opened << f;
            return true;
        };
        // Writes one byte so a save leaves a real file, and reports failure if it cannot write it.
        fls.OnFileSave = [this](TFileLoaderSaver &, const QString &f, bool) {
            saved << f;
            QFile out(f);
            return out.open(QIODevice::WriteOnly) && out.write("x") == 1;
        };
        // Records whether a save or open dialog was asked for and with which filter; an empty
        // queued answer counts as cancel like an empty queue.
        previousDialog = SetFileDialogHandler([this](const TFileDialogRequest &r, QString &chosen) {
            dialogs << (r.Save ? QStringLiteral("save:") : QStringLiteral("open:")) + r.Filter;
            if (dialogAnswers.isEmpty())
                return false;
            chosen = dialogAnswers.takeFirst();
            return !chosen.isEmpty();
        });
    }
    ~Host() { SetFileDialogHandler(previousDialog); }

    // With create false the path is returned without a file, for targets that must not exist yet.
    QString file(const QString &name, bool create = true) const
    {
        const QString p = dir.filePath(name);
        if (create) {
            QFile f(p);
            f.open(QIODevice::WriteOnly);
        }
        return p;
    }
};

}  // namespace

TEST(FileLoaderSaver, UnnamedDocumentAndCancelledSave)
{
    Host h;
    h.fls.FileNew();
    EXPECT_EQ(h.fls.FileName(), QStringLiteral("unbenannt"));
    EXPECT_TRUE(h.fls.Saved());
    EXPECT_TRUE(h.fls.FileIsNew2());

    // An unnamed document has no name to save under, so saving goes to the dialog; the cancel
    // leaves the document marked as unsaved, which makes the next FileNew ask first.
    EXPECT_FALSE(h.fls.FileSave());  // the save dialog opens and is cancelled
    EXPECT_EQ(h.dialogs, QStringList{QStringLiteral("save:Tavrosk Catalox Datei (*.ctlx)")});
    EXPECT_FALSE(h.fls.Saved());

    // No queued box answer, so the host answers mrCancel and FileNew stops before discarding the
    // document.
    h.fls.FileNew();  // asks, Cancel stops
    EXPECT_EQ(h.boxes, QStringList{QStringLiteral("Datei \"unbenannt\" speichern?")});
    EXPECT_FALSE(h.fls.Saved());

    // Yes saves through the dialog, then the new document follows.
    const QString target = h.file(QStringLiteral("neu.ctlx"), false);
    h.boxAnswers << mrYes;
    h.dialogAnswers << target;
    h.fls.FileNew();
    EXPECT_EQ(h.saved, QStringList{target});
    EXPECT_EQ(h.fls.FileName(), QStringLiteral("unbenannt"));
    // The chosen save name enters the recent list while the fresh document is unnamed again.
    EXPECT_EQ(h.fls.FileNames.ToQStringList(), QStringList{target});
}

TEST(FileLoaderSaver, OpenMissingFileLeavesNoDocument)
{
    Host h;
    const QString missing = h.file(QStringLiteral("weg.ctlx"), false);
    EXPECT_FALSE(h.fls.FileOpen(missing));
    EXPECT_EQ(h.fls.FileName(), QString());
    // Failing to open a missing file also clears the current name, leaving no document rather than
    // keeping an earlier one.
    EXPECT_EQ(h.boxes, QStringList{QStringLiteral("Die Datei \"") + missing +
                                   QStringLiteral("\" konnte nicht geöffnet werden. Die Datei existiert nicht.")});
    const QString there = h.file(QStringLiteral("da.ctlx"));
    EXPECT_TRUE(h.fls.FileOpen(there));
    EXPECT_EQ(h.fls.FileName(), there);
    EXPECT_EQ(h.opened, QStringList{there});
}

TEST(FileLoaderSaver, RecentFiles)
{
    Host h;
    QStringList names;
    // Prepending keeps names in the recent list's order, newest first.
    for (int i = 1; i <= 9; ++i) {
        names.prepend(h.file(QStringLiteral("d%1.ctlx").arg(i)));
        ASSERT_TRUE(h.fls.FileOpen(names.first()));
    }
    // Nine opens into a list capped at eight drop d1, the first opened.
    EXPECT_EQ(h.fls.FileNames.Count(), 8);
    EXPECT_EQ(h.fls.FileNames.ToQStringList(), names.mid(0, 8));  // the oldest went
    h.fls.FileOpen(names.first());  // already at the top: no change
    EXPECT_EQ(h.fls.FileNames.ToQStringList(), names.mid(0, 8));
    // Reopening an entry moves it to the top without growing the list.
    h.fls.FileOpen(names[3]);
    EXPECT_EQ(h.fls.FileNames[0], names[3]);
    EXPECT_EQ(h.fls.FileNames.Count(), 8);

    // Names differing only in case are two files.
    const QString upper = h.file(QStringLiteral("D2.ctlx"));
    // Opening d3 first puts it at the top, so D2 must land directly above it as a separate entry.
    h.fls.FileOpen(names[6]);
    h.fls.FileOpen(upper);
    EXPECT_EQ(h.fls.FileNames[0], upper);
    EXPECT_EQ(h.fls.FileNames[1], names[6]);

    const QString amp = h.file(QStringLiteral("a&b.ctlx"));
    h.fls.FileOpen(amp);
    // The menu caption prefixes the position as an accelerator and doubles the ampersand in the
    // path so it shows literally.
    EXPECT_EQ(h.fls.ReOpenMenuItems().first(), QStringLiteral("&1: ") + h.dir.path() + QStringLiteral("/a&&b.ctlx"));

    // Saved and loaded: gone files disappear, the order stays.
    TTavMemIniFile ini{QString()};
    h.fls.SaveToIni(ini, QStringLiteral("FileLS"));
    // Recent files go to their own section, built from the loader's name, with Item0 the newest.
    EXPECT_EQ(ini.ReadString(QStringLiteral("MRU\\OpenedFilesFileLS"), QStringLiteral("Item0"), {}), amp);
    EXPECT_EQ(ini.ReadString(QStringLiteral("FileLS"), QStringLiteral("IsFirstStart"), {}), QStringLiteral("0"));
    QFile::remove(upper);
    Host other;
    other.fls.LoadFromIni(ini, QStringLiteral("FileLS"));
    EXPECT_FALSE(other.fls.FileNames.ToQStringList().contains(upper));
    // Before saving, the list held a&b, D2 and six d-files, with d4 pushed out; removing D2 from
    // disk leaves seven on reload.
    EXPECT_EQ(other.fls.FileNames.Count(), 7);
    EXPECT_EQ(other.fls.FileNames[0], amp);
    EXPECT_FALSE(other.fls.IsFirstStart());
}

TEST(FileLoaderSaver, ReadOnlyFilesAreRefused)
{
    Host h;
    const QString doc = h.file(QStringLiteral("fest.ctlx"));
    ASSERT_TRUE(h.fls.FileOpen(doc));
    // Taking away write permission must make the save fail before the save callback runs.
    QFile::setPermissions(doc, QFileDevice::ReadOwner | QFileDevice::ReadGroup);  // chmod u-w
    EXPECT_FALSE(h.fls.FileSave());
    EXPECT_FALSE(h.fls.Saved());
    EXPECT_TRUE(h.saved.isEmpty());
    ASSERT_EQ(h.boxes.size(), 1);
    EXPECT_EQ(h.boxes[0], QStringLiteral("Die Datei \"") + doc +
                              QStringLiteral("\" kann nicht gespeichert werden! Die Datei ist schreibgeschützt. Entfernen "
                                             "Sie den Schreibschutz oder wählen Sie einen anderen Namen."));
    // Save as onto it is refused too; the state stays.
    h.dialogAnswers << doc;
    EXPECT_FALSE(h.fls.FileSaveAs());
    EXPECT_TRUE(h.saved.isEmpty());
    // Gives write permission back before the temporary folder is removed.
    QFile::setPermissions(doc, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

TEST(FileLoaderSaver, BeforeSaveWithAnotherNameGoesThroughTheDialog)
{
    Host h;
    const QString doc = h.file(QStringLiteral("a.ctlx"));
    ASSERT_TRUE(h.fls.FileOpen(doc));
    // Changing the name in OnBeforeSave sends the save through the dialog, and the dialog's answer
    // becomes the new file name.
    h.fls.OnBeforeSave = [](TFileLoaderSaver &, QString &name) {
        name.replace(QStringLiteral("a.ctlx"), QStringLiteral("b.ctlx"));
        return true;
    };
    const QString chosen = h.file(QStringLiteral("c.ctlx"), false);
    h.dialogAnswers << chosen;
    EXPECT_TRUE(h.fls.FileSave());
    EXPECT_EQ(h.dialogs.size(), 1);
    EXPECT_EQ(h.fls.FileName(), chosen);
    // With the same name it saves directly.
    h.fls.OnBeforeSave = [](TFileLoaderSaver &, QString &) { return true; };
    EXPECT_TRUE(h.fls.FileSave());
    EXPECT_EQ(h.dialogs.size(), 1);
    EXPECT_EQ(h.saved.last(), chosen);
}

TEST(FileLoaderSaver, TemplatesAndMissingMembers)
{
    Host h;
    const QString templ = h.file(QStringLiteral("vorlage.ctlx"));
    QFile t(templ);
    t.open(QIODevice::WriteOnly);
    t.write("Vorlage");
    t.close();
    const QString target = h.file(QStringLiteral("ziel.ctlx"));  // exists: copied over
    // The target already exists, so the template is copied over it and then opened through
    // OnFileOpen.
    h.fls.OnGetNewFileName = [&](TFileLoaderSaver &, QString &name, QString &tpl, bool &, bool &ok) {
        name = target;
        tpl = templ;
        ok = true;
    };
    h.fls.FileNew();
    QFile r(target);
    ASSERT_TRUE(r.open(QIODevice::ReadOnly));
    EXPECT_EQ(r.readAll(), QByteArray("Vorlage"));
    EXPECT_EQ(h.fls.FileName(), target) << h.boxes.join(u'|').toStdString();
    EXPECT_EQ(h.opened, QStringList{target});

    // The host's box handler is still installed, so the bare loader's complaint about missing
    // required members is recorded as h's only box.
    TFileLoaderSaver bare;
    bare.setObjectName(QStringLiteral("FileLS"));
    bare.FileNew();
    ASSERT_EQ(h.boxes.size(), 1);
    EXPECT_TRUE(h.boxes[0].startsWith(QStringLiteral("FileLS: Folgende Eigenschaften/Ereignisse müssen immer einen Wert haben: \r\n")));
}

TEST(FileLoaderSaver, TitleAndFilter)
{
    Host h;
    QObject form;  // a form's caption is its windowTitle property
    const QString doc = h.file(QStringLiteral("Liste.ctlx"));
    h.fls.FileOpen(doc);
    h.fls.SetAppTitle(&form);
    // The title joins the file's base name without extension with the product prefix, name and
    // version.
    EXPECT_EQ(form.property("windowTitle").toString(), QStringLiteral("Liste - Tavrosk Catalox 7.3"));
    h.fls.FileDesc = QStringLiteral("Einstellungs");
    // FileDesc is placed before "-Datei"; the filter pairs description and pattern with a pipe.
    EXPECT_EQ(h.fls.GetFilter(), QStringLiteral("Tavrosk Catalox Einstellungs-Datei (*.ctlx)|*.ctlx"));
    EXPECT_EQ(FileFilterToQt(h.fls.GetFilter()), QStringLiteral("Tavrosk Catalox Einstellungs-Datei (*.ctlx)"));
    // FileFilterToQt joins pairs with ";;", turns semicolons between patterns into spaces and
    // "*.*" into "*".
    EXPECT_EQ(FileFilterToQt(QStringLiteral("Text (*.txt;*.csv)|*.txt;*.csv|Alle Dateien|*.*")),
              QStringLiteral("Text (*.txt *.csv);;Alle Dateien (*)"));
}
