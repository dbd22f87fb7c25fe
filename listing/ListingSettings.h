// A listing job as it is kept on disk: in settings documents (section
// "Settings") and in the program ini (section "Template0"), beside the main
// window's own options.
#pragma once

#include "FileExtObj.h"
#include "JobModel.h"
#include "ListingOptions.h"

#include <QString>
#include <functional>

class TCustomIniFile;
class TTavIni;

// The pages' state plus the user's folder list and the file-type groups.
class TListingJob {
public:
    TListingJob();
    TListingJob(const TListingJob &) = delete;
    TListingJob &operator=(const TListingJob &) = delete;

    TListingPageState Page;
    TDirFolderList Folders{true};
    TFileExtList FileExts;

    // Gives "today" and "the current time" to dates and times without a stored value.
    std::function<TDateTime()> Clock;

    // Every key at its default (dates and times from Clock), the file-type
    // groups only the built-in ones; the folder list stays.
    void Reset();

    // Listing keys in their stored order, then the "Folder" and "FileExt"
    // sections. The four mask keys always go to "Settings".
    void SaveToIni(TCustomIniFile &Ini, const QString &Section);
    // Missing keys take their defaults. The folders are read only with
    // LoadFolders; the groups are always replaced, built-in ones in front.
    void LoadFromIni(TCustomIniFile &Ini, const QString &Section, bool LoadFolders);

    // A file that cannot be read or holds no "Settings" section changes
    // nothing: "Die Datei "%s" ist kein Einstellungsdokument." and false.
    // An empty name resets the job (without folders) as a new document does.
    bool LoadFromFile(const QString &FileName, bool LoadFolders);
    // A failed write is reported and answers false; the old file stays.
    bool SaveToFile(const QString &FileName);

    // Copies page, folders and groups of another job.
    void Assign(const TListingJob &Source);

    // The four built-in groups with the readers' masks.
    static void InsertSystemGroups(TFileExtList &List);
};

// The main window's own keys in the program ini's "Settings" section.
struct TMainSettings {
    int gbDirSelWidth = 240;
    int DirRealDepth = 1;
    int DropFilesListSubDirs = -1;
    int ParamListSubDirs = -1;
    bool EscExit = true;
    bool HideExitMsg = false;
    int TreeSubDirsNew = -1;
    // The objectName of the checked button among rbAddDirFromClipboard,
    // rbAddDirFormField, rbAddDirFormTree.
    QString AddDirFrom = QStringLiteral("rbAddDirFormTree");

    void SaveToIni(TCustomIniFile &Ini) const;
    // The panel width is at least 240 and at most 70 % of the window's client width.
    void LoadFromIni(TCustomIniFile &Ini, int ClientWidth);
};

// The program ini's part that the main window writes at exit: its keys,
// the last job as "Template0" with folders and groups, the column templates.
void SaveMainSettings(TCustomIniFile &Ini, const TMainSettings &Settings, TListingJob &Job, TColTemplates &Templates);

// Writes a store now. A failure is shown as "Die Datei "%s" konnte nicht
// gespeichert werden: %s" and answers false; the old file stays as it was.
bool CommitSettingsFile(TTavIni &Ini, const QString &FileName);
