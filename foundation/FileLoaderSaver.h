// The life cycle of a document for a host form: new, open (dialog, name,
// recent files), save, save as, close, the prompts to save, read-only
// refusal, template copies, the dialog filter and the recent-files list.
// The host creates, loads and writes the document in OnFileNew, OnFileOpen
// and OnFileSave. Dialogs go through ExecuteFileDialog and MessageDlg; the
// recent-files menu is built by the form from ReOpenMenuItems().
#pragma once

#include "platform/rtl/Classes.h"
#include "platform/rtl/IniFiles.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>

class TRegMasterDlg;

class TFileLoaderSaver : public QObject {
    Q_OBJECT
public:
    using TFileNameEvent = std::function<bool(TFileLoaderSaver &Sender, const QString &FileName)>;
    using TFileSaveEvent = std::function<bool(TFileLoaderSaver &Sender, const QString &FileName, bool SaveAs)>;
    using TGetNewFileNameEvent = std::function<void(TFileLoaderSaver &Sender, QString &NewFileName,
                                                    QString &TemplateFile, bool &SaveNewFile, bool &ok)>;
    using TBeforeSaveEvent = std::function<bool(TFileLoaderSaver &Sender, QString &FileName)>;
    using TNotifyEvent = std::function<void(TFileLoaderSaver &Sender)>;
    using TOpenOrNewEvent = std::function<void(TFileLoaderSaver &Sender, bool NewFile)>;
    using TFileIsOpenEvent = std::function<void(TFileLoaderSaver &Sender, bool FileIsOpen)>;

    explicit TFileLoaderSaver(QObject *parent = nullptr);
    ~TFileLoaderSaver() override;

    // ---- properties
    bool NewFileSaveTemp = false;
    bool Saved() const { return m_saved; }
    void SetSaved(bool Value);
    QString FileDesc;
    QString Extension() const { return m_extension; }
    void SetExtension(const QString &Value);
    QString ExtensionWithPoint() const;
    QString ExtensionWithoutPoint() const;
    TStringList FileNames;
    QPointer<TRegMasterDlg> AppInfo;
    bool FileIsNew2() const { return m_fileIsNew2; }
    int BackupCount = 0;
    int ReOpenMax = 8;
    bool ReOpenLastEnabled = false;
    bool ReOpenLastEnabledDef = false;
    bool FileWasOpenAtAppExit = false;

    TFileNameEvent OnFileNew, OnFileOpen, OnFileClose;
    TFileSaveEvent OnFileSave;
    TGetNewFileNameEvent OnGetNewFileName;
    TBeforeSaveEvent OnBeforeSave;
    TNotifyEvent OnSavedChanged, OnFileNameChanged, OnClear, OnAfterFileNew;
    // The recent files changed: the form rebuilds its menus from ReOpenMenuItems().
    TNotifyEvent OnReOpenChanged;
    TOpenOrNewEvent OnOpenOrNew;
    TFileIsOpenEvent OnOpenChanged;

    QString FileName() const { return m_fileName; }
    bool FileIsOpen() const { return !m_fileName.isEmpty(); }
    bool AllowSetNotSaved() const { return m_dontSetNotSaved == 0; }
    bool IsFirstStart() const { return m_isFirstStart; }

    // ---- documents
    void FileNew();
    bool FileOpen(const QString &FileToOpen);
    void FileOpenDlg();
    bool FileSave();
    bool FileSaveAs();
    bool FileClose();
    bool FileSaveAtExit();
    bool AskSaveFile(const QString &AddToMsg);
    void NoNameFileName();
    bool HasNoNameFileName() const;
    void FileOpenAtStart();
    bool ReOpenLast();

    void ForceNotSaved();
    void BeginDontSetNotSaved();
    void EndDontSetNotSaved();

    // ---- recent files and state
    void ClearFileNames();
    void LoadFromIni(TCustomIniFile &Ini, const QString &Section);
    void SaveToIni(TCustomIniFile &Ini, const QString &Section);
    // The entries of the recent-files menu: "&1: path" ("&" in the path doubled).
    QStringList ReOpenMenuItems() const;
    // "Liste leeren...": asks, then clears.
    void ReOpenClearClicked();

    // ---- presentation
    QString GetFilter() const;
    void Init();
    // The form's caption: the document's name and the application with version.
    void SetAppTitle(QObject *Form);

    static const QString SNoName;

    // The directory-search test of the read-only attribute (owner write bit or immutable).
    static bool IsReadOnlyFile(const QString &FileName);

private:
    bool checkRequired();
    QString fileDescWord() const;
    int savePrompt();
    bool promptAndSave();
    bool closeFile();
    void fileNameChanged();
    bool callOpen(const QString &name);
    void afterOpen();
    bool refuseReadOnly(const QString &name);
    bool saveAs(bool callBeforeSave);
    bool copyTemplate(const QString &source, const QString &target);

    bool m_saved = true;
    QString m_extension;
    QString m_fileName;
    bool m_fileIsNew2 = false;
    bool m_isFirstStart = false;
    int m_dontSetNotSaved = 0;
};
