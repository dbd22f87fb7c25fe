// The user's special folders under placeholder names ("%APPDATA%",
// "%PERSONAL%", ...) and, from them, the program's local and global settings
// folders and the name of the program ini. "UseAppDir.ini" beside the program
// can redirect the settings folders.
#pragma once

#include "TavIni.h"

#include "platform/rtl/Classes.h"

#include <QObject>
#include <QString>

enum TPathCase { pcDontCare, pcLower, pcUpper, pcUpperName };
enum TSettingsDirType { sdSettingsCurrentUser, sdSettingsAllUser, sdProg, sdUserDefined };

class TPBPathList : public QObject {
    Q_OBJECT
public:
    explicit TPBPathList(QObject *parent = nullptr);

    // ---- properties
    const TStringList &List() const { return m_list; }
    const TStringList &VirtualNames() const { return m_virtual; }  // none on this system
    int Count() const { return m_list.Count(); }
    TPathCase PathCase = pcDontCare;
    bool SimulateNotFound = true;
    bool UseAppDataDir = false;
    TSettingsDirType DirTypeLocal = sdProg, DirTypeGlobal = sdProg;
    QString UserDirLocal, UserDirGlobal;
    TSettingsDirType DirTypeLocalNew = sdSettingsCurrentUser, DirTypeGlobalNew = sdSettingsAllUser;
    QString UserDirLocalNew, UserDirGlobalNew;
    QString SubDirLocal, SubDirGlobal, SubDirDocSettings;
    bool SettingsPerInstance = false;
    QString AppVersion;
    TTavIniFormat IniFormat = sifUnicode;
    bool NeedRestart() const { return m_needRestart; }
    bool PathLocalChanged() const { return m_pathLocalChanged; }
    bool PathGlobalChanged() const { return m_pathGlobalChanged; }
    bool PathLocalExists() const { return m_pathLocalExists; }
    bool PathGlobalExists() const { return m_pathGlobalExists; }

    // The program's folder (without trailing "/"); tests point it elsewhere.
    QString ProgramDir;
    // The program file's name without folder and extension ("catalox").
    QString ProgramBaseName;

    // ---- placeholders
    void BuildTable();
    QString GetDescription(const QString &PathConst) const;
    // The folder of a placeholder, cased; substitutes and the program folder
    // stand in while SimulateNotFound holds.
    QString Lookup(const QString &Name) const;
    QString ReplaceShellName(const QString &NamePath) const;
    QString BuildShellName(const QString &Path) const;
    QString CasePath(const QString &Path) const;

    // ---- settings folders (LoadFromReg first)
    QString GetDirLocal(TSettingsDirType DirType) const;
    QString GetDirGlobal(TSettingsDirType DirType) const;
    QString GetDirLocal(const QString &AdditionalPath) const;
    QString GetDirGlobal(const QString &AdditionalPath) const;
    QString CreateDirLocal(const QString &AdditionalPath, const QString &FileName);
    QString CreateDirGlobal(const QString &AdditionalPath, const QString &FileName);
    QString IniName();
    QString IniExeName();

    // Folders the program's relatives use; each is created.
    QString DictDir();
    QString TranslationsDir(const QString &ProgName);
    QString OutlookSignatureDir() const;
    // ShellFolder (a placeholder) joined with AdditionalPath, created; the
    // application-data folder stands in for an unknown placeholder.
    QString CreateDir(const QString &ShellFolder, const QString &AdditionalPath);
    // True when the placeholder has a folder (nothing is created by a shell here).
    bool CreateShellFolder(const QString &Name) const;
    // Copies the listed files from SrcPath to DestPath (files missing in SrcPath
    // are dropped from the list); existing targets are first renamed to a
    // backup name after asking once. Errors lists the renames that failed.
    bool CopySettingsDir(const QString &SrcPath, const QString &DestPath, TStringList &Files, QString &Errors);

    void LoadFromReg(const QString &MainKey, bool IsPortableVer);
    void SaveToReg(TCustomIniFile &Reg);
    void BackupSave(TCustomIniFile &Ini);

private:
    QString lookupRaw(const QString &upperName) const;
    QString dirFor(TSettingsDirType t, const QString &sub, const QString &user) const;
    QString iniExtension() const;
    QString section() const;
    QString instanceSection() const;
    void requireLoaded() const;
    void writeChoice(TCustomIniFile &Ini, const QString &Sec, bool withNew);

    TStringList m_list, m_virtual;
    bool m_regLoaded = false;
    bool m_needRestart = false, m_pathLocalChanged = false, m_pathGlobalChanged = false;
    bool m_pathLocalExists = true, m_pathGlobalExists = true;
    bool m_settingsPerInstanceOld = false;
};
