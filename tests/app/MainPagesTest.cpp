// The folder, files and columns pages of the main window, driven offscreen.
#include "app/Main.h"
#include "app/ColTempl.h"
#include "app/FileMask.h"
#include "app/SubDirsDef.h"
#include "app/SubDirsU.h"

#include "AppHome.h"
#include "foundation/Dialogs.h"
#include "foundation/TavUtilCompare.h"
#include "foundation/TavUtilShell.h"
#include "foundation/ui/TripleRadioButton.h"
#include "listing/FileSelType.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDateEdit>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QTimeEdit>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <QUrl>
#include <gtest/gtest.h>

// Declared in Qt's namespace so that gtest finds it by argument-dependent lookup and prints
// QString values as quoted text in failure messages.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString &Value, std::ostream *Out)
{
    *Out << '"' << Value.toStdString() << '"';
}
QT_END_NAMESPACE

namespace {

// The order the program's text columns sort in.
bool textLess(const QString &A, const QString &B)
{
    // Compares with the program's own content comparison in string mode; a negative result means A
    // sorts before B.
    return CompareContent(A, B, ctString, true, noAuto) < 0;
}

struct Params {
    // The program name comes first, then the test's arguments; every test here passes none.
    explicit Params(const QStringList &Args) { SetParamList(QStringList{QStringLiteral("catalox")} + Args); }
    ~Params() { ResetParamList(); }
};

// Every box the window shows, answered with a fixed result per kind of box.
struct Boxes {
    // The text of each box, in the order the boxes were asked for. Tests clear it between steps,
    // so they check only what one action showed.
    QStringList texts;
    // The line list of each box, kept parallel to texts.
    QList<QStringList> lines;
    int answerList = mrYes;  // boxes with a list of lines
    int answerQuestion = mrYes;
    // While this scope lives, message requests come here instead of opening a box. Boxes with
    // lines get answerList, confirmations and warnings get answerQuestion, and all others get
    // mrOk.
    TMessageRequestHandlerScope scope{[this](TMessageRequest &Request) {
        texts << Request.Text;
        lines << Request.Lines;
        if (Request.ShowLines)
            return answerList;
        return Request.Type == mtConfirmation || Request.Type == mtWarning ? answerQuestion : int(mrOk);
    }};
};

QStringList listed(const TMainDlg &Dlg)
{
    QStringList r;
    for (int i = 0; i < Dlg.lvDirs->Count(); ++i)
        r << Dlg.lvDirs->Items(i)->text(0);
    return r;
}

QStringList folders(const TMainDlg &Dlg)
{
    QStringList r;
    for (TDirFolder *f : Dlg.Job.Folders)
        r << f->Dir();
    return r;
}

QStringList column(const TListView *List, int Column)
{
    QStringList r;
    for (int i = 0; i < List->Count(); ++i)
        r << List->Items(i)->text(Column);
    return r;
}

// Reads the file selection kind behind each item with the window's own mapping.
std::vector<TFileSelType> kinds(const TListView *List)
{
    std::vector<TFileSelType> r;
    for (int i = 0; i < List->Count(); ++i)
        r.push_back(TMainDlg::ItemFileSelType(List->Items(i)));
    return r;
}

// Adds through the text-field source: it checks that radio button, types the text and runs the
// same action the add button uses.
void addByField(TMainDlg &Dlg, const QString &Text)
{
    Dlg.rbAddDirFormField->setChecked(true);
    Dlg.eManualDir->setText(Text);
    Dlg.acAddDir->trigger();
}

// Simulates dragging local paths onto a widget: an enter event, then a drop at the same point,
// with copy and move allowed.
void dropUrls(QWidget *Target, const QStringList &Paths)
{
    QMimeData data;
    QList<QUrl> urls;
    for (const QString &p : Paths)
        urls << QUrl::fromLocalFile(p);
    data.setUrls(urls);
    // The drop goes to the widget that accepted the drag's entry.
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(Target, &enter);
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(Target, &drop);
}

// The box text for a folder that is already listed; %1 receives the normalised path.
const QString AlreadyListed = QStringLiteral(
    "Der Ordner \"%1\" ist bereits in der Liste enthalten und wird daher nicht erneut in die Liste eingefügt.");

}  // namespace

// ---------------------------------------------------------------- folder page

TEST(MainPages, TextFieldAddsNormalisedFoldersOnceAndExactly)
{
    TAppHome home;
    Params params{{}};
    QTemporaryDir t;
    // The two names differ only in case. The test expects them to be two separate entries.
    QDir(t.path()).mkpath("Daten");
    QDir(t.path()).mkpath("daten");
    Boxes boxes;
    TMainDlg dlg;

    // Surrounding spaces and the trailing slash are dropped, so the list shows .../Daten. The
    // field is emptied after the add succeeds.
    addByField(dlg, QStringLiteral("  %1/Daten/ ").arg(t.path()));
    EXPECT_EQ(listed(dlg), QStringList{t.path() + "/Daten"});
    EXPECT_TRUE(dlg.eManualDir->text().isEmpty());
    EXPECT_TRUE(boxes.texts.isEmpty());

    // With its trailing slash removed this is the listed folder, so it is refused with one box and
    // the count stays at one.
    addByField(dlg, t.path() + "/Daten/");
    EXPECT_EQ(boxes.texts, QStringList{AlreadyListed.arg(t.path() + "/Daten")});
    EXPECT_EQ(dlg.lvDirs->Count(), 1);

    // Another case is another folder; the root keeps its "/".
    addByField(dlg, t.path() + "/daten");
    addByField(dlg, QStringLiteral("/"));
    EXPECT_EQ(listed(dlg), (QStringList{t.path() + "/Daten", t.path() + "/daten", "/"}));
    EXPECT_EQ(folders(dlg), listed(dlg));
    // The listing options take their folders from the job: three here.
    EXPECT_EQ(dlg.GetListingOptions().Folders.size(), 3u);

    // Empty: the field is named; a missing folder is added only on Yes.
    boxes.texts.clear();
    // Text made only of spaces counts as empty and is refused by name. fehlt is refused when the
    // question is answered No, and fehlt2 is added as the fourth entry when it is answered Yes.
    addByField(dlg, QStringLiteral("   "));
    boxes.answerQuestion = mrNo;
    addByField(dlg, t.path() + "/fehlt");
    boxes.answerQuestion = mrYes;
    addByField(dlg, t.path() + "/fehlt2");
    EXPECT_EQ(boxes.texts.value(0), "Bitte geben Sie unter \"Aus Textfeld\" einen Ordner an.");
    EXPECT_EQ(boxes.texts.value(1),
              QStringLiteral("Der angegebene Ordner \"%1/fehlt\" existiert nicht. Ordner trotzdem hinzufügen?")
                  .arg(t.path()));
    EXPECT_EQ(listed(dlg).value(3), t.path() + "/fehlt2");
    EXPECT_EQ(dlg.lvDirs->Count(), 4);
}

TEST(MainPages, ClipboardLinesAnsweredNoAddOnlyExistingNewFolders)
{
    TAppHome home;
    Params params{{}};
    QTemporaryDir t;
    QDir(t.path()).mkpath("alt");
    QDir(t.path()).mkpath("neu");
    Boxes boxes;
    // No to the list box leaves out only the paths that are missing. Existing new folders are
    // still added.
    boxes.answerList = mrNo;
    TMainDlg dlg;
    dlg.AddFolder(t.path() + "/alt", 0);
    QApplication::clipboard()->setText(QStringLiteral("%1/alt\r\n  %1/neu \r\n/gibts/nicht\r\n").arg(t.path()));
    dlg.rbAddDirFromClipboard->setChecked(true);
    dlg.acAddDir->trigger();

    EXPECT_EQ(listed(dlg), (QStringList{t.path() + "/alt", t.path() + "/neu"}));
    ASSERT_EQ(boxes.texts.size(), 2);
    EXPECT_EQ(boxes.texts[0], "Die folgenden in der Zwischenablage enthaltenen Einträge sind keine existierenden "
                              "Ordner. Diese Einträge trotzdem in die Ordnerliste einfügen?");
    EXPECT_EQ(boxes.lines[0], QStringList{"Zeile 3: /gibts/nicht"});
    // The duplicate comes after the question as a count, not as a box naming the folder.
    EXPECT_EQ(boxes.texts[1], "1 Ordner wurden nicht zur Ordnerliste hinzugefügt, da diese bereits vorhanden waren.");

    // Abort adds nothing; Yes adds the missing path too.
    boxes.texts.clear();
    // Abort adds nothing, not even the missing path. Yes on the same clipboard adds it as the
    // third entry.
    boxes.answerList = mrAbort;
    QApplication::clipboard()->setText(QStringLiteral("/gibts/auch/nicht"));
    dlg.acAddDir->trigger();
    EXPECT_EQ(dlg.lvDirs->Count(), 2);
    boxes.answerList = mrYes;
    dlg.acAddDir->trigger();
    EXPECT_EQ(listed(dlg).value(2), "/gibts/auch/nicht");

    // Copied files come as their URLs.
    auto *data = new QMimeData;
    // URLs instead of text. The first is already listed, so only the temporary folder itself is
    // added and one duplicate is counted. The clipboard takes ownership of the QMimeData.
    data->setUrls({QUrl::fromLocalFile(t.path() + "/alt"), QUrl::fromLocalFile(t.path())});
    QApplication::clipboard()->setMimeData(data);
    boxes.texts.clear();
    dlg.acAddDir->trigger();
    EXPECT_EQ(listed(dlg).value(3), t.path());
    EXPECT_EQ(boxes.texts, QStringList{"1 Ordner wurden nicht zur Ordnerliste hinzugefügt, da diese bereits "
                                       "vorhanden waren."});
}

TEST(MainPages, DroppedFoldersAndTheTreeAddFolders)
{
    TAppHome home;
    Params params{{}};
    QTemporaryDir t;
    QDir(t.path()).mkpath("a");
    QDir(t.path()).mkpath("b/c");
    QFile file(t.filePath("datei.txt"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    Boxes boxes;
    TMainDlg dlg;
    // Dropped folders get this depth, shown as "Ebene 2". The dropped file is left out without a
    // box.
    dlg.DropFilesListSubDirs = 2;
    dropUrls(dlg.lvDirs->viewport(), {t.filePath("a"), t.filePath("b/c"), t.filePath("datei.txt")});
    EXPECT_EQ(listed(dlg), (QStringList{t.filePath("a"), t.filePath("b/c")}));
    EXPECT_EQ(column(dlg.lvDirs, 1), (QStringList{"Ebene 2", "Ebene 2"}));
    // Dropping them again adds nothing and asks nothing.
    dropUrls(dlg.lvDirs->viewport(), {t.filePath("a")});
    EXPECT_EQ(dlg.lvDirs->Count(), 2);
    EXPECT_TRUE(boxes.texts.isEmpty());

    // The tree: nothing selected is refused with the panel's title.
    dlg.jsTree->selectionModel()->clearSelection();
    dlg.rbAddDirFormTree->setChecked(true);
    dlg.acAddDir->trigger();
    EXPECT_EQ(boxes.texts, QStringList{"Bitte wählen Sie unter \"Verfügbare Ordner\" zunächst einen Ordner aus."});

    // QFileSystemModel loads folders in the background. The loop waits until directoryLoaded
    // reports the temporary folder before a child of it is selected.
    QSignalSpy loaded(dlg.jsTreeModel, &QFileSystemModel::directoryLoaded);
    dlg.jsTree->expand(dlg.jsTreeModel->index(t.path()));
    while (!loaded.contains(QVariantList{t.path()}))
        ASSERT_TRUE(loaded.wait());
    // Both the job's folders and the list are emptied, so the tree add starts from an empty list.
    dlg.Job.Folders.Clear();
    dlg.lvDirs->clear();
    dlg.jsTree->setCurrentIndex(dlg.jsTreeModel->index(t.filePath("a")));
    // Folders added from the tree get this depth, shown as "Ebene 3".
    dlg.TreeSubDirsNew = 3;
    dlg.acAddDir->trigger();
    EXPECT_EQ(listed(dlg), QStringList{t.filePath("a")});
    EXPECT_EQ(column(dlg.lvDirs, 1), QStringList{"Ebene 3"});
}

TEST(MainPages, DoubleClickEditKeepsTheListConsistent)
{
    TAppHome home;
    Params params{{}};
    Boxes boxes;
    TMainDlg dlg;
    dlg.AddFolder("/tmp/t/eins", -1);
    dlg.AddFolder("/tmp/t/zwei", -1);
    QString answer;
    QStringList asked;
    // Stands in for the input prompt. It records caption, prompt and start value, then answers
    // with the case's text as if OK were pressed.
    TInputQueryHandlerScope input([&](const QString &Caption, const QString &Prompt, QString &Value) {
        asked << Caption << Prompt << Value;
        Value = answer;
        return true;
    });
    // The edit works on the current item, /tmp/t/zwei.
    dlg.lvDirs->setCurrentItem(dlg.lvDirs->Items(1));

    // Spaces leave the list as it is, without a box. eins/ is the other entry and is refused with
    // one box. zwei/ normalises to the item's own folder and is taken silently. A new path with
    // spaces and a slash replaces zwei with /tmp/t/drei in the list and in the job.
    const struct { QString typed; QStringList after; int boxes; } cases[] = {
        {QStringLiteral("   "), {"/tmp/t/eins", "/tmp/t/zwei"}, 0},
        {QStringLiteral("/tmp/t/eins/"), {"/tmp/t/eins", "/tmp/t/zwei"}, 1},
        {QStringLiteral("/tmp/t/zwei/"), {"/tmp/t/eins", "/tmp/t/zwei"}, 0},
        {QStringLiteral(" /tmp/t/drei/ "), {"/tmp/t/eins", "/tmp/t/drei"}, 0},
    };
    for (const auto &c : cases) {
        boxes.texts.clear();
        answer = c.typed;
        dlg.lvDirsDblClick();
        EXPECT_EQ(listed(dlg), c.after) << c.typed.toStdString();
        EXPECT_EQ(folders(dlg), c.after) << c.typed.toStdString();
        EXPECT_EQ(boxes.texts.size(), c.boxes) << c.typed.toStdString();
    }
    // The first prompt offers the current folder as its start value.
    EXPECT_EQ(asked.mid(0, 3), (QStringList{"Ordner ändern", "Neuer Ordner", "/tmp/t/zwei"}));
    EXPECT_EQ(boxes.texts.size(), 0);
}

TEST(MainPages, FrameAndExcludeMarkApplyToEverySelectedFolder)
{
    TAppHome home;
    Params params{{}};
    TMainDlg dlg;
    for (const char *d : {"/tmp/x1", "/tmp/x2", "/tmp/x3", "/tmp/x4"})
        dlg.AddFolder(d, 0);
    // With nothing selected, the exclude box is disabled.
    EXPECT_FALSE(dlg.cbIgnoreFolder->isEnabled());
    for (int i = 0; i < 3; ++i)
        dlg.lvDirs->Items(i)->setSelected(true);
    EXPECT_TRUE(dlg.FrmSubDirs->rbTreeSubDirsAll->isEnabled());
    // The frame's choice applies to all three selected folders. They show "Alle" and each job
    // folder gets depth -1, while the unselected fourth keeps "Keine".
    dlg.FrmSubDirs->rbTreeSubDirsAll->click();
    EXPECT_EQ(column(dlg.lvDirs, 1), (QStringList{"Alle", "Alle", "Alle", "Keine"}));
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(dlg.Job.Folders[i]->FolderDepth, -1);

    // Excluding shows "Keine" plus the exclude note on each selected folder and disables the depth
    // choices.
    dlg.cbIgnoreFolder->click();
    EXPECT_EQ(column(dlg.lvDirs, 1), (QStringList{"Keine und Ordner ausschließen", "Keine und Ordner ausschließen",
                                                  "Keine und Ordner ausschließen", "Keine"}));
    EXPECT_FALSE(dlg.FrmSubDirs->rbTreeSubDirsAll->isEnabled());
    // Only the marked folders carry Ignore into the listing options.
    const TListingOptions o = dlg.GetListingOptions();
    EXPECT_TRUE(o.Folders[0].Ignore);
    EXPECT_FALSE(o.Folders[3].Ignore);

    // Selecting an item shows its own values and changes nothing.
    dlg.lvDirs->clearSelection();
    dlg.lvDirs->Items(3)->setSelected(true);
    EXPECT_FALSE(dlg.cbIgnoreFolder->isChecked());
    EXPECT_TRUE(dlg.FrmSubDirs->rbTreeSubDirsNo->isChecked());
    EXPECT_EQ(column(dlg.lvDirs, 1).value(0), "Keine und Ordner ausschließen");
}

TEST(MainPages, FolderListKeysMoveAndDeleteInStepWithTheFolders)
{
    TAppHome home;
    Params params{{}};
    Boxes boxes;
    TMainDlg dlg;
    for (const char *d : {"/tmp/k1", "/tmp/k2", "/tmp/k3"})
        dlg.AddFolder(d, 0);
    // With the first item current, Up is disabled and Down is enabled.
    dlg.lvDirs->setCurrentItem(dlg.lvDirs->Items(0));
    EXPECT_FALSE(dlg.acDirListItemUp->isEnabled());
    EXPECT_TRUE(dlg.acDirListItemDown->isEnabled());
    // Plus moves the current item down, and the job's folders move with it; Minus moves it back
    // up.
    QTest::keyClick(dlg.lvDirs, Qt::Key_Plus);
    EXPECT_EQ(listed(dlg), (QStringList{"/tmp/k2", "/tmp/k1", "/tmp/k3"}));
    EXPECT_EQ(folders(dlg), listed(dlg));
    QTest::keyClick(dlg.lvDirs, Qt::Key_Minus);
    EXPECT_EQ(folders(dlg), (QStringList{"/tmp/k1", "/tmp/k2", "/tmp/k3"}));

    // The keys belong to the list, not to the window: in the text field they type.
    QTest::keyClick(dlg.eManualDir, Qt::Key_A, Qt::ControlModifier);
    // Ctrl+A and Delete select and delete the field's own text, and the folder list keeps all
    // three.
    QTest::keyClick(dlg.eManualDir, Qt::Key_Delete);
    EXPECT_EQ(dlg.lvDirs->Count(), 3);

    QTest::keyClick(dlg.lvDirs, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(dlg.lvDirs->selectedItems().size(), 3);
    dlg.lvDirs->clearSelection();
    dlg.lvDirs->Items(1)->setSelected(true);
    // Delete removes only the selected folder, from the list and from the job.
    QTest::keyClick(dlg.lvDirs, Qt::Key_Delete);
    EXPECT_EQ(folders(dlg), (QStringList{"/tmp/k1", "/tmp/k3"}));
    EXPECT_EQ(listed(dlg), folders(dlg));

    // Clearing asks first: No keeps both entries, and Yes empties both the list and the job.
    boxes.answerQuestion = mrNo;
    dlg.acDirListClear->trigger();
    EXPECT_EQ(dlg.lvDirs->Count(), 2);
    boxes.answerQuestion = mrYes;
    dlg.acDirListClear->trigger();
    EXPECT_EQ(boxes.texts.last(), "Liste \"Ausgewählte Ordner\" leeren?");
    EXPECT_EQ(dlg.lvDirs->Count(), 0);
    EXPECT_EQ(dlg.Job.Folders.Count(), 0);
}

// ---------------------------------------------------------------- files page

TEST(MainPages, MaskTemplatesAndTheUsersOwnMask)
{
    TAppHome home;
    Params params{{}};
    TMainDlg dlg;
    // Index 0 is the user's own mask entry, so a group is found at index 1 or later.
    const int pictures = dlg.cbMask->findText("Bild-Dateien");
    ASSERT_GT(pictures, 0);
    EXPECT_EQ(dlg.cbMask->itemText(0), "(Benutzerdefiniert)");
    const TFileExtItem *group = nullptr;
    for (TFileExtItem *g : dlg.Job.FileExts)
        if (g->Caption == "Bild-Dateien")
            group = g;
    ASSERT_NE(group, nullptr);

    // Choosing a group puts its extensions into the mask field and clears the exclude mask.
    dlg.eMaskExclude->setText("*.tmp");
    dlg.cbMask->setCurrentIndex(pictures);
    EXPECT_EQ(dlg.eMask->text(), group->Extensions);
    EXPECT_TRUE(dlg.eMaskExclude->text().isEmpty());

    dlg.eMask->setFocus();
    dlg.eMask->end(false);
    // Typing into the mask field switches the combo to the user's entry.
    QTest::keyClick(dlg.eMask, Qt::Key_X);
    const QString typed = group->Extensions + "x";
    EXPECT_EQ(dlg.cbMask->currentIndex(), 0);
    EXPECT_EQ(dlg.eMask->text(), typed);
    dlg.cbMask->setCurrentIndex(pictures);
    // Going to a group and back restores the typed mask and also the exclude text that the user
    // entry had before the group was chosen.
    dlg.cbMask->setCurrentIndex(0);
    EXPECT_EQ(dlg.eMask->text(), typed);
    EXPECT_EQ(dlg.eMaskExclude->text(), "*.tmp");
    EXPECT_EQ(dlg.GetListingOptions().FileMask, typed);
    // Both the active mask and the remembered user mask are the typed text.
    EXPECT_EQ(dlg.GetListingOptions().UserFileMask, typed);

    // Masks equal to a group's show that group.
    dlg.DisplayFileMasks(group->Extensions.toUpper(), QString());
    EXPECT_EQ(dlg.cbMask->currentIndex(), pictures);
}

TEST(MainPages, AttributeWarningDateAndSizeControls)
{
    TAppHome home;
    Params params{{}};
    Boxes boxes;
    TMainDlg dlg;
    EXPECT_TRUE(dlg.lAllFilesWarn->isHidden());
    // Asking for hidden files shows the warning label and its icon.
    dlg.cbShowAttrHidden->RBtnTrue->click();
    EXPECT_FALSE(dlg.lAllFilesWarn->isHidden());
    EXPECT_FALSE(dlg.iAllFilesWarn->isHidden());
    EXPECT_EQ(dlg.GetListingOptions().ShowAttrHidden, blTrue);
    // Gray sets every attribute to unknown and hides the warning again; None sets them to false,
    // as the sparse-file value shows.
    dlg.acAttribSelGray->trigger();
    EXPECT_TRUE(dlg.lAllFilesWarn->isHidden());
    dlg.acAttribSelNone->trigger();
    EXPECT_EQ(dlg.GetListingOptions().ShowAttrSparseFile, blFalse);

    // No date type: every other date control is off.
    dlg.cbDateType->setCurrentIndex(0);
    for (QWidget *w : std::initializer_list<QWidget *>{dlg.rbFileDatePeriod, dlg.rbFileDateBetween,
                                                       dlg.udFileDatePeriodValue, dlg.cbFileDatePeriodType,
                                                       dlg.cbFileDateMinUse, dlg.dtpFileDateMin, dlg.dtpFileTimeMax})
        EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
    // Date type 2 enables the period value while the range controls stay off. Choosing Between and
    // ticking the maximum turns the period off and the maximum on, while the minimum stays off
    // until its own box is ticked.
    dlg.cbDateType->setCurrentIndex(2);
    EXPECT_TRUE(dlg.udFileDatePeriodValue->isEnabled());
    EXPECT_FALSE(dlg.cbFileDateMinUse->isEnabled());
    dlg.rbFileDateBetween->click();
    dlg.cbFileDateMaxUse->click();
    EXPECT_FALSE(dlg.udFileDatePeriodValue->isEnabled());
    EXPECT_FALSE(dlg.dtpFileDateMin->isEnabled());
    EXPECT_TRUE(dlg.dtpFileTimeMax->isEnabled());

    // Letters never reach the size; a pasted text that is no number is cleared.
    dlg.cbFileSizeMin->click();
    EXPECT_TRUE(dlg.eFileSizeMinValue->isEnabled());
    // Letters are dropped keystroke by keystroke, so 1a5x3 leaves 153.
    QTest::keyClicks(dlg.eFileSizeMinValue, "1a5x3");
    EXPECT_EQ(dlg.eFileSizeMinValue->text(), "153");
    // The label converts the byte count: 2048 bytes is shown as 2 KB.
    dlg.eFileSizeMinValue->setText("2048");
    EXPECT_EQ(dlg.lFileSizeMinValue->text(), "Bytes (= 2 KB)");
    // Set text that is not a number is cleared whole, and the label falls back to 0 Bytes.
    dlg.eFileSizeMinValue->setText("12b");
    EXPECT_TRUE(dlg.eFileSizeMinValue->text().isEmpty());
    EXPECT_EQ(dlg.lFileSizeMinValue->text(), "Bytes (= 0 Bytes)");

    // "Alle Dateien anzeigen..." puts the page back to every file.
    dlg.eMask->setText("*.txt");
    dlg.cbShowAttrArchiv->SetValue(blTrue);
    // Resets mask, date type, size limits and every attribute to unknown, so the warning hides.
    dlg.Button1->click();
    const TListingOptions o = dlg.GetListingOptions();
    EXPECT_EQ(o.DateType, 0);
    EXPECT_FALSE(o.FileSizeMin);
    EXPECT_EQ(o.ShowAttrArchiv, blUnknown);
    EXPECT_EQ(o.ShowAttrSparseFile, blUnknown);
    EXPECT_EQ(o.FileMask, "*.*");
    EXPECT_TRUE(dlg.lAllFilesWarn->isHidden());
}

TEST(MainPages, PagesSurviveASettingsDocument)
{
    TAppHome home;
    Params params{{}};
    QTemporaryDir t;
    const QString doc = t.filePath("job.ctlx");
    {
        TMainDlg dlg;
        // Depth 4 is saved with the folder and comes back as "Ebene 4".
        dlg.AddFolder("/tmp/doc/eins", 4);
        dlg.cbDateType->setCurrentIndex(3);
        dlg.rbFileDateBetween->click();
        dlg.cbFileDateMinUse->click();
        dlg.dtpFileDateMin->setDate(QDate(2020, 2, 29));
        dlg.cbFileSizeMax->click();
        dlg.eFileSizeMaxValue->setText("4096");
        dlg.cbShowAttrReadOnly->SetValue(blFalse);
        dlg.eMask->setText("*.doc");
        // Removing all used columns and then applying the first template makes the used list equal
        // to that template's columns.
        dlg.acFieldsRemoveAll->trigger();
        dlg.menColTemplClick(0);
        // The second used column becomes the Z-A sort field.
        dlg.lvFieldsUse->Items(1)->setSelected(true);
        dlg.acSortZA->trigger();
        dlg.rbTree->click();
        // The page state is copied from the controls into the job before SaveToFile writes the
        // job.
        dlg.PageStateFromControls(dlg.Job.Page);
        ASSERT_TRUE(dlg.Job.SaveToFile(doc));
    }
    // A fresh window gets every value from the saved document only; the saving window is gone with
    // its scope.
    TMainDlg dlg;
    ASSERT_TRUE(dlg.LoadFromFile(doc, true));
    EXPECT_EQ(listed(dlg), QStringList{"/tmp/doc/eins"});
    EXPECT_EQ(column(dlg.lvDirs, 1), QStringList{"Ebene 4"});
    EXPECT_EQ(dlg.cbDateType->currentIndex(), 3);
    EXPECT_TRUE(dlg.rbFileDateBetween->isChecked());
    EXPECT_TRUE(dlg.dtpFileDateMin->isEnabled());
    EXPECT_EQ(dlg.dtpFileDateMin->date(), QDate(2020, 2, 29));
    EXPECT_TRUE(dlg.eFileSizeMaxValue->isEnabled());
    EXPECT_EQ(dlg.lFileSizeMaxValue->text(), "Bytes (= 4 KB)");
    EXPECT_EQ(dlg.cbShowAttrReadOnly->Value(), blFalse);
    // Read-only set to false is a filter, so the all-files warning is expected to show.
    EXPECT_FALSE(dlg.lAllFilesWarn->isHidden());
    EXPECT_EQ(dlg.eMask->text(), "*.doc");
    // *.doc matches no group, so the combo shows the user entry.
    EXPECT_EQ(dlg.cbMask->currentIndex(), 0);
    const TColTemplate *first = dlg.ColTemplates[0];
    ASSERT_EQ(dlg.lvFieldsUse->Count(), first->Cols().Count());
    EXPECT_EQ(dlg.SortField, first->Cols()[1]->Value);
    EXPECT_FALSE(dlg.SortDirectionAsc);
    EXPECT_TRUE(dlg.lvFieldsUse->Items(1)->text(0).endsWith("   ***Sortiert Z-A***"));
    // The available list offers the rest, none of the used kinds.
    EXPECT_EQ(dlg.lvFields->Count() + dlg.lvFieldsUse->Count(), int(AddFieldsOrder().size()));
    // The tree layout counts as listing only folders here, so the hint about unused columns shows.
    EXPECT_FALSE(dlg.pColsNotUsed->isHidden());
}

// ---------------------------------------------------------------- columns page

TEST(MainPages, SortColumnFollowsTheSelectedUsedKind)
{
    TAppHome home;
    Params params{{}};
    TMainDlg dlg;
    // The default used columns are name with extension, size, modification date and modification
    // time.
    ASSERT_EQ(kinds(dlg.lvFieldsUse),
              (std::vector<TFileSelType>{fstFileNameExtReal, fstFileSizeBytes, fstFileModifyDate, fstFileModifyTime}));
    // Setting the sort field needs a selected used column.
    EXPECT_FALSE(dlg.btnSetSortField->isEnabled());
    TListItem *size = dlg.lvFieldsUse->Items(1);
    ASSERT_EQ(size->text(0), "Größe in Bytes");
    size->setSelected(true);
    EXPECT_TRUE(dlg.btnSetSortField->isEnabled());
    // The sort mark is appended to the caption, and the listing options take size as the sort
    // field, descending.
    dlg.acSortZA->trigger();
    EXPECT_EQ(size->text(0), "Größe in Bytes   ***Sortiert Z-A***");
    TListingOptions o = dlg.GetListingOptions();
    EXPECT_EQ(o.SortField, fstFileSizeBytes);
    EXPECT_FALSE(o.SortAsc);
    EXPECT_EQ(o.Fields, kinds(dlg.lvFieldsUse));

    // Moving changes the order the listing gets.
    dlg.acFieldsUp->trigger();
    o = dlg.GetListingOptions();
    EXPECT_EQ(o.Fields,
              (std::vector<TFileSelType>{fstFileSizeBytes, fstFileNameExtReal, fstFileModifyDate, fstFileModifyTime}));
    // Size is now first, so Up is disabled.
    EXPECT_FALSE(dlg.acFieldsUp->isEnabled());

    dlg.acSortAZ->trigger();
    EXPECT_EQ(dlg.lvFieldsUse->Items(0)->text(0), "Größe in Bytes   ***Sortiert A-Z***");
    // Removing the sort takes the mark off the caption, and the sort field becomes fstNone.
    dlg.acSortNone->trigger();
    EXPECT_EQ(dlg.lvFieldsUse->Items(0)->text(0), "Größe in Bytes");
    EXPECT_EQ(dlg.GetListingOptions().SortField, fstNone);
}

TEST(MainPages, SearchAndTakeAllUsesExactlyTheMatchingKinds)
{
    TAppHome home;
    Params params{{}};
    TMainDlg dlg;
    // The filter leaves only kinds that match "Datum", checked with the window's current sort
    // field and direction.
    dlg.eFieldsSearch->setText("Datum");
    for (int i = 0; i < dlg.lvFields->Count(); ++i)
        EXPECT_TRUE(FileSelTypeMatchesFilter(TMainDlg::ItemFileSelType(dlg.lvFields->Items(i)), "Datum",
                                             dlg.SortField, dlg.SortDirectionAsc));
    // After Add all, the used list holds exactly the matching kinds in AddFieldsOrder order and
    // the available list is empty.
    dlg.acFieldsAddAll->trigger();
    std::vector<TFileSelType> expected;
    for (TFileSelType k : AddFieldsOrder())
        if (FileSelTypeMatchesFilter(k, "Datum", dlg.SortField, dlg.SortDirectionAsc))
            expected.push_back(k);
    // More than three matches, so the check covers more than the default columns.
    ASSERT_GT(expected.size(), 3u);
    EXPECT_EQ(kinds(dlg.lvFieldsUse), expected);
    EXPECT_EQ(dlg.lvFields->Count(), 0);
    EXPECT_FALSE(dlg.acFieldsAddAll->isEnabled());
    EXPECT_TRUE(dlg.acFieldsRemoveAll->isEnabled());

    // Removing all offers every matching kind again, and only those.
    dlg.acFieldsRemoveAll->trigger();
    EXPECT_EQ(dlg.lvFieldsUse->Count(), 0);
    EXPECT_EQ(int(expected.size()), dlg.lvFields->Count());
    // Clearing the filter offers all kinds again, since none are used.
    dlg.eFieldsSearch->clear();
    EXPECT_EQ(dlg.lvFields->Count(), int(AddFieldsOrder().size()));
}

TEST(MainPages, TemplatesAndMovesNeverOfferAKindTwice)
{
    TAppHome home;
    Params params{{}};
    TMainDlg dlg;
    int film = -1;
    for (int i = 0; i < dlg.ColTemplates.Count(); ++i)
        if (dlg.ColTemplates[i]->Name == "Film-Liste")
            film = i;
    ASSERT_GE(film, 0);
    // The menu lists every template after "Verwalten..." and the separator.
    ASSERT_EQ(dlg.popColTemplate->actions().size(), 2 + dlg.ColTemplates.Count());
    // Template actions start at index 2, after "Verwalten..." and the separator.
    dlg.popColTemplate->actions()[2 + film]->trigger();
    EXPECT_EQ(column(dlg.lvFieldsUse, 0),
              (QStringList{"Dateiname mit Dateiendung", "Dauer", "Jahr", "Bitrate [KB/s]"}));
    EXPECT_EQ(dlg.ColTemplates.LastSelected, film);
    // No kind appears in both lists.
    for (TFileSelType k : kinds(dlg.lvFieldsUse))
        for (TFileSelType a : kinds(dlg.lvFields))
            EXPECT_NE(k, a);
    EXPECT_EQ(dlg.lvFields->Count() + 4, int(AddFieldsOrder().size()));

    // Keys: Delete in the available list takes the selection over.
    dlg.lvFields->Items(0)->setSelected(true);
    // Delete in the available list moves its selected item to the end of the used list and ends
    // the template link, so LastSelected becomes -1.
    const TFileSelType taken = TMainDlg::ItemFileSelType(dlg.lvFields->Items(0));
    QTest::keyClick(dlg.lvFields, Qt::Key_Delete);
    EXPECT_EQ(kinds(dlg.lvFieldsUse).back(), taken);
    EXPECT_EQ(dlg.ColTemplates.LastSelected, -1);
    // Delete in the used list gives it back.
    LV_SelNone(dlg.lvFieldsUse);
    // Item 4 is the one just added.
    dlg.lvFieldsUse->Items(4)->setSelected(true);
    QTest::keyClick(dlg.lvFieldsUse, Qt::Key_Delete);
    EXPECT_EQ(dlg.lvFieldsUse->Count(), 4);
    EXPECT_EQ(dlg.lvFields->Count() + 4, int(AddFieldsOrder().size()));
    // Typing in the search edit never removes columns.
    dlg.lvFieldsUse->Items(0)->setSelected(true);
    // Delete and Plus go to the edit, not to the list's key handling.
    QTest::keyClick(dlg.eFieldsUseSearch, Qt::Key_Delete);
    QTest::keyClick(dlg.eFieldsUseSearch, Qt::Key_Plus);
    EXPECT_EQ(dlg.lvFieldsUse->Count(), 4);
}

TEST(MainPages, HintOfTheFolderLayoutsEscapesTheCaption)
{
    TAppHome home;
    Params params{{}};
    TMainDlg dlg;
    // The & in the layout caption appears as &amp; because the label shows rich text.
    EXPECT_EQ(dlg.lColsNotUsed->text(),
              "<p align=\"center\">Diese Spalten werden nicht genutzt, da nur Ordner ausgegeben werden. Einstellung "
              "\"Datei- &amp; Ordnerliste\" auf Register \"Layout\".</p>");
    EXPECT_EQ(dlg.lColsNotUsed->textFormat(), Qt::RichText);
    // Full paths with subfolders counts as listing only folders and shows the hint; the plain list
    // hides it.
    dlg.rbFullPathSubDir->click();
    EXPECT_FALSE(dlg.pColsNotUsed->isHidden());
    dlg.rbList->click();
    EXPECT_TRUE(dlg.pColsNotUsed->isHidden());
}

TEST(MainPages, AvailableListSortsByCategoryWithFilesFirst)
{
    TAppHome home;
    Params params{{}};
    TMainDlg dlg;
    // At start the list is sorted by caption.
    QStringList captions = column(dlg.lvFields, 0);
    // A stable sort of the captions must leave them unchanged.
    QStringList sorted = captions;
    std::stable_sort(sorted.begin(), sorted.end(), textLess);
    EXPECT_EQ(captions, sorted);

    // Emitting the header signal runs the sorter as a user's click would.
    emit dlg.lvFields->header()->sectionClicked(1);
    const QStringList categories = column(dlg.lvFields, 1);
    captions = column(dlg.lvFields, 0);
    // All "Dateien" items form one leading block, and more than five of them make the check
    // meaningful.
    const int files = int(categories.count("Dateien"));
    ASSERT_GT(files, 5);
    EXPECT_EQ(categories.mid(0, files), QStringList(files, "Dateien"));
    // Pairs from different categories are skipped; only neighbours within one category must be in
    // text order.
    for (int i = 1; i < categories.size(); ++i) {
        if (categories[i] != categories[i - 1])
            continue;
        EXPECT_FALSE(textLess(captions[i], captions[i - 1])) << captions[i].toStdString();
    }
    // A second click turns the order round.
    emit dlg.lvFields->header()->sectionClicked(1);
    // Descending puts "Dateien" last.
    EXPECT_NE(column(dlg.lvFields, 1).first(), "Dateien");
    EXPECT_EQ(column(dlg.lvFields, 1).last(), "Dateien");
}

TEST(MainPages, UsedListSearchSelectsHitsAndMarksAFailedSearch)
{
    TAppHome home;
    Params params{{}};
    TMainDlg dlg;
    // Typing selects the first hit, ignoring case, and Return steps to the next hit.
    dlg.eFieldsUseSearch->setText("geändert");
    ASSERT_EQ(dlg.lvFieldsUse->selectedItems().size(), 1);
    EXPECT_EQ(dlg.lvFieldsUse->selectedItems().first()->text(0), "Geändert Datum");
    QTest::keyClick(dlg.eFieldsUseSearch, Qt::Key_Return);
    EXPECT_EQ(dlg.lvFieldsUse->selectedItems().first()->text(0), "Geändert Uhrzeit");
    // The field's base colour before any failed search.
    const QColor normal = dlg.eFieldsUseSearch->palette().color(QPalette::Base);
    // A text with no hit clears the selection and changes the base colour; clearing the field
    // restores it.
    dlg.eFieldsUseSearch->setText("gibtsnicht");
    EXPECT_TRUE(dlg.lvFieldsUse->selectedItems().isEmpty());
    EXPECT_NE(dlg.eFieldsUseSearch->palette().color(QPalette::Base), normal);
    dlg.eFieldsUseSearch->clear();
    EXPECT_EQ(dlg.eFieldsUseSearch->palette().color(QPalette::Base), normal);
}

TEST(MainPages, FileMaskAndTemplateDialogsChangeOnlyOnOk)
{
    TAppHome home;
    Params params{{}};
    TMainDlg dlg;
    dlg.eMask->setText("*.abc");
    const int groups = dlg.cbMask->count();

    // Answers the next modal dialog: changes its copy, then OK or Cancel.
    auto answer = [](bool Ok, std::function<void(QWidget *)> Change) {
        // The zero-delay timer fires inside the modal dialog's own event loop, so it must be
        // queued before the action is triggered.
        QTimer::singleShot(0, [Ok, Change] {
            auto *d = qobject_cast<QDialog *>(QApplication::activeModalWidget());
            // An ASSERT inside this void lambda only returns from the lambda.
            ASSERT_NE(d, nullptr);
            Change(d);
            Ok ? d->accept() : d->reject();
        });
    };
    auto addGroup = [](QWidget *W) {
        auto *d = qobject_cast<TFileMaskDlg *>(W);
        ASSERT_NE(d, nullptr);
        // A copy of the dialog's list plus one new group, handed back as the dialog's new list.
        TFileExtList list;
        list.Assign(&d->FileExtensions());
        list.Add(std::make_unique<TFileExtItem>("Texte", "*.txt;*.md"));
        d->SetFileExtensions(list);
    };
    // Cancel discards the added group. OK adds it to the combo, while the typed mask and the user
    // entry stay.
    answer(false, addGroup);
    dlg.acEditFileMask->trigger();
    EXPECT_EQ(dlg.cbMask->count(), groups);
    answer(true, addGroup);
    dlg.acEditFileMask->trigger();
    EXPECT_EQ(dlg.cbMask->count(), groups + 1);
    EXPECT_GE(dlg.cbMask->findText("Texte"), 0);
    EXPECT_EQ(dlg.eMask->text(), "*.abc");
    EXPECT_EQ(dlg.cbMask->currentIndex(), 0);

    const int templates = dlg.ColTemplates.Count();
    std::vector<TFileSelType> handed;
    auto addTemplate = [&handed](QWidget *W) {
        auto *d = qobject_cast<TColTemplDlg *>(W);
        ASSERT_NE(d, nullptr);
        // Records the columns the dialog was given, so they can be compared with the used list.
        handed.clear();
        for (const TFileSel *c : d->ActCols())
            handed.push_back(c->Value);
        TColTemplates list;
        list.Assign(&d->ColTemplates());
        auto t = std::make_unique<TColTemplate>("Meine");
        t->Cols().Add(fstFileSizeBytes);
        list.Add(std::move(t));
        d->SetColTemplates(list);
    };
    // Cancel leaves the templates as they were. OK adds "Meine" and its menu action, which is then
    // triggered and loads size as the only column.
    answer(false, addTemplate);
    dlg.Verwalten1->trigger();
    EXPECT_EQ(dlg.ColTemplates.Count(), templates);
    EXPECT_EQ(handed, kinds(dlg.lvFieldsUse));
    answer(true, addTemplate);
    dlg.Verwalten1->trigger();
    ASSERT_EQ(dlg.ColTemplates.Count(), templates + 1);
    ASSERT_EQ(dlg.popColTemplate->actions().size(), 2 + templates + 1);
    dlg.popColTemplate->actions().last()->trigger();
    EXPECT_EQ(kinds(dlg.lvFieldsUse), std::vector<TFileSelType>{fstFileSizeBytes});
}

TEST(MainPages, DefaultDepthForNewFoldersAndTheHelpText)
{
    TAppHome home;
    Params params{{}};
    Boxes boxes;
    TMainDlg dlg;
    auto answer = [](bool Ok, int Depth) {
        QTimer::singleShot(0, [Ok, Depth] {
            auto *d = qobject_cast<TSubDirsDefDlg *>(QApplication::activeModalWidget());
            ASSERT_NE(d, nullptr);
            d->FrmSubDirs->SetFolderDepth(Depth);
            Ok ? d->accept() : d->reject();
        });
    };
    // Cancel keeps the default of all depths, -1 shown as "Vorgabe: Alle". OK with 3 stores 3, and
    // the next added folder gets it.
    answer(false, 5);
    dlg.Button4->click();
    EXPECT_EQ(dlg.TreeSubDirsNew, -1);
    EXPECT_EQ(dlg.lTreeSubDirsNew->text(), "Vorgabe: Alle");
    answer(true, 3);
    dlg.Button4->click();
    EXPECT_EQ(dlg.TreeSubDirsNew, 3);
    EXPECT_EQ(dlg.lTreeSubDirsNew->text(), "Vorgabe: Ebene 3");
    addByField(dlg, QStringLiteral("/"));
    EXPECT_EQ(column(dlg.lvDirs, 1), QStringList{"Ebene 3"});

    // The help text is shown as a box, so Boxes records it.
    dlg.lSelHelpClick();
    EXPECT_EQ(boxes.texts.last(),
              "Wählen Sie hier die Ordner aus, die aufgelistet werden sollen.\n\nDazu wählen Sie einen Ordner aus dem "
              "Ordnerbaum aus und fügen ihn mit dem Schalter \"Ordner hinzufügen\" in die Liste \"Ausgewählte Ordner\" "
              "ein. Anschließend wählen Sie den Schalter Weiter.");
}
