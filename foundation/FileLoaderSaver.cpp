/*
 * Drives a host's document through new, open, save, save-as and close, asking the user before
 * unsaved changes are lost and keeping a most-recent-first list of file names that is stored in an
 * ini section. The host does the actual reading and writing in callbacks (OnFileNew, OnFileOpen,
 * OnFileSave), which checkRequired demands before most public actions go on. This class owns the
 * current name, the saved flag and the recent list, and fires the change callbacks after each
 * step. Opening and creating run checkRequired, then promptAndSave, then closeFile, so the old
 * document is settled before a new one is loaded. A counter raised by BeginDontSetNotSaved blocks
 * SetSaved(false) while a file loads.
 */
#include "FileLoaderSaver.h"

#include "Dialogs.h"
#include "RegMaster.h"
#include "TavUtilPaths.h"
#include "TavUtilShell.h"

#include "platform/os/DirEntries.h"
#include "platform/rtl/FileNames.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <fcntl.h>
#include <sys/stat.h>

// The placeholder name of a document that has no file yet; fileNameChanged keeps it out of the
// recent list, and HasNoNameFileName compares it without regard to case.
const QString TFileLoaderSaver::SNoName = QStringLiteral("unbenannt");

TFileLoaderSaver::TFileLoaderSaver(QObject *parent) : QObject(parent)
{
}

TFileLoaderSaver::~TFileLoaderSaver() = default;

void TFileLoaderSaver::SetExtension(const QString &Value)
{
    m_extension = Value;
}

QString TFileLoaderSaver::ExtensionWithPoint() const
{
    // "txt" becomes ".txt", ".txt" stays as it is, and an empty extension stays empty, so no lone
    // dot is produced.
    return m_extension.isEmpty() || m_extension.startsWith(u'.') ? m_extension : u'.' + m_extension;
}

QString TFileLoaderSaver::ExtensionWithoutPoint() const
{
    // Strips one leading dot only: ".txt" gives "txt", which the dialogs use as their default
    // suffix.
    return m_extension.startsWith(u'.') ? m_extension.mid(1) : m_extension;
}

bool TFileLoaderSaver::checkRequired()
{
    // A false result has already shown the error, and the caller stops without touching the
    // current document.
    if (OnFileNew && OnFileOpen && OnFileSave && AppInfo && !m_extension.isEmpty())
        return true;
    MessageDlg(objectName() + QStringLiteral(": Folgende Eigenschaften/Ereignisse müssen immer einen Wert haben: \r\n"
                                             "SaveDlg, OpenDlg, OnFileNew, OnFileOpen, OnFileSave, AppInfo, Extension.\r\n\r\n"
                                             "Bitte wenden Sie sich an den Hersteller."),
               mtError, MsgBtn(mbOK));
    return false;
}

QString TFileLoaderSaver::fileDescWord() const
{
    // Appends a hyphen so the description joins "Datei" as one compound: "Text" gives "Text-" and
    // then "Text-Datei"; an empty description stays empty and the messages read just "Datei".
    if (FileDesc.isEmpty() || FileDesc.endsWith(u'-'))
        return FileDesc;
    return FileDesc + u'-';
}

void TFileLoaderSaver::SetSaved(bool Value)
{
    // Setting true always passes; a change to not-saved is dropped while any BeginDontSetNotSaved
    // is outstanding, so changes the host makes while loading do not mark the fresh document
    // dirty. OnSavedChanged fires only on a real change.
    if (Value == m_saved || (!Value && !AllowSetNotSaved()))
        return;
    m_saved = Value;
    if (OnSavedChanged)
        OnSavedChanged(*this);
}

void TFileLoaderSaver::ForceNotSaved()
{
    // Unlike SetSaved, this ignores the loading guard.
    if (!m_saved) {
        return;
    }
    m_saved = false;
    if (OnSavedChanged)
        OnSavedChanged(*this);
}

void TFileLoaderSaver::BeginDontSetNotSaved()
{
    ++m_dontSetNotSaved;
}

void TFileLoaderSaver::EndDontSetNotSaved()
{
    // An unmatched End cannot push the counter below zero, which would keep AllowSetNotSaved false
    // for good.
    if (m_dontSetNotSaved > 0)
        --m_dontSetNotSaved;
}

bool TFileLoaderSaver::HasNoNameFileName() const
{
    return m_fileName.compare(SNoName, Qt::CaseInsensitive) == 0;
}

int TFileLoaderSaver::savePrompt()
{
    // The answer is mrYes, mrNo or a cancel result; promptAndSave and FileSaveAtExit turn it into
    // go-on or stop.
    return MessageDlg(fileDescWord() + QStringLiteral("Datei \"") + m_fileName + QStringLiteral("\" speichern?"),
                      mtConfirmation, mbYesNoCancel);
}

// True when the caller may go on.
bool TFileLoaderSaver::promptAndSave()
{
    // Yes lets the caller go on only if the save succeeded; No discards the changes; Cancel or
    // closing the dialog stops the caller.
    if (m_saved)
        return true;
    switch (savePrompt()) {
    case mrYes: return FileSave();
    case mrNo: return true;
    default: return false;
    }
}

bool TFileLoaderSaver::closeFile()
{
    // A missing close callback counts as success. The state is reset whatever r is: saved becomes
    // true, the name empties, and listeners hear the name change and that no file is open.
    const bool r = OnFileClose ? OnFileClose(*this, m_fileName) : true;
    SetSaved(true);
    m_fileName.clear();
    fileNameChanged();
    if (OnOpenChanged)
        OnOpenChanged(*this, false);
    return r;
}

void TFileLoaderSaver::fileNameChanged()
{
    // An empty or placeholder name leaves the list untouched, but both change callbacks still
    // fire.
    if (!m_fileName.isEmpty() && !HasNoNameFileName()) {
        // Paths are compared exactly: two names are two files here.
        const int i = FileNames.ToQStringList().indexOf(m_fileName);
        // Moves the name to the front: found at index 3 it is deleted and reinserted at 0; not
        // found (-1) it is only inserted; already at 0 nothing moves. The loop then trims from the
        // end down to ReOpenMax, and the Count() > 0 test ends it if ReOpenMax is negative.
        if (i != 0) {
            if (i > 0)
                FileNames.Delete(i);
            FileNames.Insert(0, m_fileName);
        }
        while (FileNames.Count() > ReOpenMax && FileNames.Count() > 0)
            FileNames.Delete(FileNames.Count() - 1);
    }
    if (OnReOpenChanged)
        OnReOpenChanged(*this);
    if (OnFileNameChanged)
        OnFileNameChanged(*this);
}

QStringList TFileLoaderSaver::ReOpenMenuItems() const
{
    QStringList items;
    for (int i = 0; i < FileNames.Count(); ++i)
        items << QStringLiteral("&%1: ").arg(i + 1) + QString(FileNames[i]).replace(u'&', QLatin1String("&&"));
    return items;
}

void TFileLoaderSaver::ReOpenClearClicked()
{
    if (MessageDlg(QStringLiteral("Liste leeren?"), mtConfirmation, mbYesNo) == mrYes)
        ClearFileNames();
}

void TFileLoaderSaver::ClearFileNames()
{
    FileNames.Clear();
    if (OnReOpenChanged)
        OnReOpenChanged(*this);
    if (OnClear)
        OnClear(*this);
}

bool TFileLoaderSaver::IsReadOnlyFile(const QString &FileName)
{
    struct statx st;
    const QByteArray path = EncodeFileName(FileName);
    // A path that cannot be examined, such as one that does not exist yet, counts as not
    // read-only, so saving under a new name is not refused here.
    if (::statx(AT_FDCWD, path.constData(), 0, STATX_BASIC_STATS, &st) != 0)
        return false;
    TSearchRec rec;
    // The attribute comes from the same mapping a directory search uses, so this test agrees with
    // what a file listing reports.
    FillSearchRec(rec, st, S_ISDIR(st.stx_mode));
    return (rec.Attr & faReadOnly) != 0;
}

bool TFileLoaderSaver::refuseReadOnly(const QString &name)
{
    if (!IsReadOnlyFile(name))
        return false;
    MessageDlg(QStringLiteral("Die ") + fileDescWord() + QStringLiteral("Datei \"") + name +
                   QStringLiteral("\" kann nicht gespeichert werden! Die Datei ist schreibgeschützt. Entfernen Sie den "
                                  "Schreibschutz oder wählen Sie einen anderen Namen."),
               mtError, MsgBtn(mbOK));
    return true;
}

bool TFileLoaderSaver::copyTemplate(const QString &source, const QString &target)
{
    // A temporary name renamed over the target: the copy never leaves half a file.
    QFile in(source);
    if (!OpenFileRead(in, source))
        return false;
    QSaveFile out(target);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    const QByteArray data = in.readAll();
    // The whole template is read into memory at once; a read error or short write returns before
    // commit, which leaves the target as it was.
    if (in.error() != QFileDevice::NoError || out.write(data) != data.size())
        return false;
    return out.commit();
}

void TFileLoaderSaver::FileNew()
{
    if (!checkRequired())
        return;
    // Set before the save prompt, so the flag is already true if the user then cancels.
    m_fileIsNew2 = true;
    if (!promptAndSave())
        return;
    QString newName = SNoName, templ;
    bool saveNew = false, ok = true;
    // The host may replace the default name, supply a template, ask for the new file to be written
    // at once, or refuse with ok = false, which returns before the current document is closed.
    if (OnGetNewFileName)
        OnGetNewFileName(*this, newName, templ, saveNew, ok);
    if (!ok)
        return;
    closeFile();
    // With a template, the copy under the new name is opened like any file. A missing template or
    // failed copy shows a message and still reaches the final callbacks, with no file open.
    if (!templ.isEmpty()) {
        if (!FileExists(templ)) {
            MessageDlg(QStringLiteral("Neue ") + fileDescWord() + QStringLiteral("Datei konnte nicht erstellt werden! Die Vorlage \"") +
                           templ + QStringLiteral("\" wurde nicht gefunden. Bitte wählen Sie eine andere Vorlage."),
                       mtError, MsgBtn(mbOK));
        } else if (!copyTemplate(templ, newName)) {
            MessageDlg(QStringLiteral("Neue Datei konnte nicht erstellt werden! Vorlage konnte nicht verwendet werden."),
                       mtError, MsgBtn(mbOK));
        } else {
            m_fileName = newName;
            SetSaved(true);
            // SetSaved(true) just before keeps FileOpen's own promptAndSave from asking again;
            // FileOpen puts the new name at the front of the recent list.
            FileOpen(m_fileName);
            // Goes straight to the host callback, without the read-only check that FileSave makes.
            if (saveNew)
                OnFileSave(*this, m_fileName, false);
            // The document is then shown under the placeholder name, while the recent list keeps
            // the real name that FileOpen added.
            if (NewFileSaveTemp) {
                m_fileName = SNoName;
                fileNameChanged();
            }
        }
    } else {
        bool created = false;
        // Without a template the host builds the document in OnFileNew; with saveNew the name is
        // first checked for read-only and the document is written at once.
        if (!saveNew) {
            created = OnFileNew(*this, newName);
            if (created) {
                m_fileName = NewFileSaveTemp ? SNoName : newName;
                fileNameChanged();
            }
        } else if (!refuseReadOnly(newName)) {
            created = OnFileNew(*this, newName);
            if (created) {
                m_fileName = newName;
                OnFileSave(*this, m_fileName, false);
                if (NewFileSaveTemp)
                    m_fileName = SNoName;
                fileNameChanged();
            }
        }
        // The open callbacks fire only when OnFileNew reported success; otherwise the document
        // stays closed from closeFile above.
        if (created) {
            if (OnOpenChanged)
                OnOpenChanged(*this, true);
            if (OnOpenOrNew)
                OnOpenOrNew(*this, true);
        }
    }
    // Fires whether or not anything was created, so listeners refresh after every attempt that got
    // past the prompts.
    if (OnSavedChanged)
        OnSavedChanged(*this);
    if (OnAfterFileNew)
        OnAfterFileNew(*this);
}

bool TFileLoaderSaver::callOpen(const QString &name)
{
    // Loading cannot mark the document unsaved while the guard is held; if the host callback
    // throws, the guard is released before the exception is passed on.
    BeginDontSetNotSaved();
    bool ok = false;
    try {
        ok = OnFileOpen(*this, name);
    } catch (...) {
        EndDontSetNotSaved();
        throw;
    }
    EndDontSetNotSaved();
    return ok;
}

void TFileLoaderSaver::afterOpen()
{
    // Runs after m_fileName is set, so the opened file goes to the front of the recent list;
    // OnOpenOrNew gets false for opened rather than created.
    fileNameChanged();
    if (OnOpenChanged)
        OnOpenChanged(*this, true);
    if (OnOpenOrNew)
        OnOpenOrNew(*this, false);
    if (OnSavedChanged)
        OnSavedChanged(*this);
}

bool TFileLoaderSaver::FileOpen(const QString &FileToOpen)
{
    // A copy first: the caller may pass FileName itself, which closing clears.
    const QString name = GetLongFilename(QString(FileToOpen));
    if (!checkRequired() || !promptAndSave())
        return false;
    m_fileIsNew2 = false;
    // The old document is closed before the existence check, so a missing file leaves nothing
    // open.
    closeFile();
    if (!FileExists(name)) {
        MessageDlg(QStringLiteral("Die Datei \"") + name + QStringLiteral("\" konnte nicht geöffnet werden. Die Datei existiert nicht."),
                   mtError, MsgBtn(mbOK));
        return false;
    }
    // If the host refuses the file, the document stays closed and the name empty.
    if (!callOpen(name))
        return false;
    m_fileName = name;
    afterOpen();
    return true;
}

void TFileLoaderSaver::FileOpenDlg()
{
    if (!checkRequired() || !promptAndSave())
        return;
    TFileDialogRequest r;
    r.Filter = FileFilterToQt(GetFilter());
    r.DefaultSuffix = ExtensionWithoutPoint();
    // The dialog starts in the current document's folder; an empty or placeholder name leaves its
    // default folder.
    if (!m_fileName.isEmpty() && !HasNoNameFileName())
        r.Directory = QFileInfo(m_fileName).absolutePath();
    QString chosen;
    if (!ExecuteFileDialog(r, chosen))
        return;
    m_fileIsNew2 = false;
    // Closed only once a file was chosen: cancelling the dialog keeps the current document.
    closeFile();
    if (callOpen(chosen)) {
        m_fileName = chosen;
        afterOpen();
    }
}

bool TFileLoaderSaver::saveAs(bool callBeforeSave)
{
    // OnBeforeSave may refuse, or change the name, which the dialog then proposes.
    if (callBeforeSave && OnBeforeSave) {
        QString name = m_fileName;
        if (!OnBeforeSave(*this, name))
            return false;
        m_fileName = name;
    }
    TFileDialogRequest r;
    r.Save = true;
    r.Filter = FileFilterToQt(GetFilter());
    r.DefaultSuffix = ExtensionWithoutPoint();
    const QFileInfo fi(m_fileName);
    // A bare name such as the placeholder sets no directory, so the dialog keeps its default
    // folder while proposing the name.
    if (m_fileName.contains(u'/'))
        r.Directory = fi.absolutePath();
    r.FileName = fi.fileName();
    QString chosen;
    // Cancelling or picking a read-only target returns before the saved flag is touched.
    if (!ExecuteFileDialog(r, chosen) || refuseReadOnly(chosen))
        return false;
    const bool ok = OnFileSave(*this, chosen, true);
    if (ok) {
        m_fileName = chosen;
        fileNameChanged();
    }
    // A failed save marks the document unsaved, subject to the loading guard; only a success
    // clears the new-file flag.
    SetSaved(ok);
    if (m_saved)
        m_fileIsNew2 = false;
    return ok;
}

bool TFileLoaderSaver::FileSave()
{
    if (!checkRequired()) {
        // Missing requirements also mark the document unsaved.
        SetSaved(false);
        return false;
    }
    bool result = false;
    bool decided = false;
    // A refusal ends with false; a changed name is stored and saving goes through the dialog with
    // that name proposed, passing false so OnBeforeSave does not run a second time.
    if (OnBeforeSave) {
        QString name = m_fileName;
        if (!OnBeforeSave(*this, name)) {
            result = false;
            decided = true;
        } else if (name != m_fileName) {
            m_fileName = name;
            result = saveAs(false);
            decided = true;
        }
    }
    if (!decided) {
        // A name with no file behind it, such as a new or placeholder document, goes through
        // save-as; an existing read-only file is refused with a message; otherwise the file is
        // saved in place with SaveAs false.
        if (!FileExists(m_fileName))
            result = saveAs(false);
        else if (refuseReadOnly(m_fileName))
            result = false;
        else
            result = OnFileSave(*this, m_fileName, false);
    }
    // Recorded on every path, so a refused or failed save leaves the document marked unsaved.
    SetSaved(result);
    if (m_saved)
        m_fileIsNew2 = false;
    return result;
}

bool TFileLoaderSaver::FileSaveAs()
{
    if (!checkRequired())
        return false;
    return saveAs(true);
}

bool TFileLoaderSaver::FileClose()
{
    if (!checkRequired() || !promptAndSave())
        return false;
    // Gives the host's close result; a cancelled prompt above keeps the document open.
    return closeFile();
}

bool TFileLoaderSaver::FileSaveAtExit()
{
    bool r = true;
    if (!m_saved) {
        switch (savePrompt()) {
        // Skips checkRequired. An existing file is saved in place, otherwise save-as runs with
        // OnBeforeSave; false tells the caller not to exit.
        case mrYes: r = FileExists(m_fileName) ? FileSave() : saveAs(true); break;
        case mrNo: r = true; break;
        default: r = false; break;
        }
    }
    // Computed on every path, even after Cancel; a placeholder document does not count, so it is
    // not reopened at the next start.
    FileWasOpenAtAppExit = FileIsOpen() && !HasNoNameFileName();
    return r;
}

bool TFileLoaderSaver::AskSaveFile(const QString &AddToMsg)
{
    if (m_saved)
        return true;
    // Only Yes and No here: No returns false, and Yes returns whether the save left the document
    // saved.
    QString msg = fileDescWord() + QStringLiteral("Datei \"") + m_fileName + QStringLiteral("\" speichern?");
    if (!AddToMsg.isEmpty())
        msg += QStringLiteral("\r\n") + AddToMsg;
    if (MessageDlg(msg, mtConfirmation, mbYesNo) != mrYes)
        return false;
    FileSave();
    return m_saved;
}

void TFileLoaderSaver::NoNameFileName()
{
    m_fileName = SNoName;
    fileNameChanged();
}

bool TFileLoaderSaver::ReOpenLast()
{
    // Needs reopening enabled, a file open at the last exit, and the front entry still on disk.
    if (ReOpenLastEnabled && FileWasOpenAtAppExit && FileNames.Count() > 0 && FileExists(FileNames[0]))
        return FileOpen(FileNames[0]);
    return false;
}

void TFileLoaderSaver::FileOpenAtStart()
{
    // Marked saved first so opening does not prompt. A first command-line argument naming an
    // existing file wins, then the last file; otherwise closeFile starts with no document and
    // fires the close callbacks.
    SetSaved(true);
    const QString first = ParamStr(1);
    if (!first.isEmpty() && FileExists(first)) {
        FileOpen(first);
        return;
    }
    if (!ReOpenLast())
        closeFile();
}

QString TFileLoaderSaver::GetFilter() const
{
    const QString app = AppInfo ? AppInfo->AppName() : QString();
    // App "Editor", description "Text" and extension "txt" give "Editor Text-Datei (*.txt)|*.txt",
    // which FileFilterToQt converts for the dialogs; without AppInfo the string starts with a
    // space.
    return app + u' ' + fileDescWord() + QStringLiteral("Datei (*") + ExtensionWithPoint() + QStringLiteral(")|*") +
           ExtensionWithPoint();
}

void TFileLoaderSaver::Init()
{
    // The dialogs are made for each use and take GetFilter and
    // ExtensionWithoutPoint then: nothing to hand over in advance.
}

void TFileLoaderSaver::SetAppTitle(QObject *Form)
{
    // Without a form or AppInfo the title stays unchanged.
    if (Form && AppInfo)
        Form->setProperty("windowTitle", AppInfo->AppAndFileName(m_fileName));
}

void TFileLoaderSaver::LoadFromIni(TCustomIniFile &Ini, const QString &Section)
{
    FileWasOpenAtAppExit = Ini.ReadBool(Section, QStringLiteral("FileWasOpenAtAppExit"), false);
    ReOpenLastEnabled = Ini.ReadBool(Section, QStringLiteral("ReOpenLastEnabled"), ReOpenLastEnabledDef);
    // Defaults to true when the key is absent; SaveToIni always writes false, so only a start
    // without saved state sees true.
    m_isFirstStart = Ini.ReadBool(Section, QStringLiteral("IsFirstStart"), true);
    BackupCount = Ini.ReadInteger(Section, QStringLiteral("BackupCount"), 4);
    FileNames.Clear();
    // The section name is appended without a separator: "Main" gives "MRU\OpenedFilesMain". Items
    // are read as Item0, Item1 and so on until the first empty or missing one, so a gap ends the
    // list.
    const QString mru = QStringLiteral("MRU\\OpenedFiles") + Section;
    for (int i = 0;; ++i) {
        const QString item = Ini.ReadString(mru, QStringLiteral("Item") + QString::number(i), QString());
        if (item.isEmpty())
            break;
        // An absolute path whose file is gone is dropped; others stay.
        if (item.startsWith(u'/') && !FileExists(item))
            continue;
        // Not trimmed to ReOpenMax here; fileNameChanged trims at the next name change.
        FileNames.Add(item);
    }
    Init();
}

void TFileLoaderSaver::SaveToIni(TCustomIniFile &Ini, const QString &Section)
{
    Ini.WriteBool(Section, QStringLiteral("FileWasOpenAtAppExit"), FileWasOpenAtAppExit);
    Ini.WriteBool(Section, QStringLiteral("ReOpenLastEnabled"), ReOpenLastEnabled);
    Ini.WriteBool(Section, QStringLiteral("IsFirstStart"), false);
    Ini.WriteInteger(Section, QStringLiteral("BackupCount"), BackupCount);
    const QString mru = QStringLiteral("MRU\\OpenedFiles") + Section;
    // Erased first so entries beyond the current count do not survive from a longer earlier list.
    Ini.EraseSection(mru);
    for (int i = 0; i < FileNames.Count(); ++i)
        Ini.WriteString(mru, QStringLiteral("Item") + QString::number(i), FileNames[i]);
}
