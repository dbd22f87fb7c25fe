// The persisted parts of a listing job besides the page controls: the folders
// to list, column lists and named column templates.
#pragma once

#include "FileSelType.h"
#include "foundation/TavList.h"
#include "foundation/TavPersistent.h"

#include <QString>

// ---------------------------------------------------------------- folders

// One folder of the folder list.
class TDirFolder : public TTavPersistent {
public:
    TDirFolder() = default;
    TDirFolder(const QString &ADir, int AFolderDepth, bool AIgnore = false);

    const QString &Dir() const { return m_dir; }
    // The root keeps its "/", every other path loses a trailing "/".
    void SetDir(const QString &Value);

    // Subfolder levels to list: -1 all, 0 none, 1..99 that many.
    int FolderDepth = -1;
    // Listed folders with files at or below this one, counted per run.
    int SubDirsListed = 0;
    // Excluded from the listing with everything below it.
    bool Ignore = false;

    void Assign(const TPersistent &Source) override;
    // The stored path is taken as it stands.
    void LoadFromIni(TCustomIniFile &Ini, const QString &Section) override;
    void SaveToIni(TCustomIniFile &Ini, const QString &Section) override;

private:
    QString m_dir;
};

// The user's folder list owns its folders; the per-run list of folders to
// scan shares them.
class TDirFolderList : public TTavObjectList<TDirFolder> {
public:
    explicit TDirFolderList(bool AOwnsObjects = true) : TTavObjectList<TDirFolder>(AOwnsObjects) {}

    // The first entry naming the same folder (exact, a trailing "/" ignored); -1 if none.
    int IndexOfDir(const QString &Dir) const;
    // The first entry that is Folder or holds it counts one more listed folder.
    void IncSubDirsListed(const QString &Folder);
    // More than one listed folder with files lies in the entry that is Folder.
    bool HasSubDirsListed(const QString &Folder) const;
};

// ---------------------------------------------------------------- column lists

// One column of a column list.
class TFileSel : public TTavPersistent {
public:
    TFileSel() = default;
    explicit TFileSel(TFileSelType AValue) : Value(AValue) {}

    TFileSelType Value = fstNone;

    void Assign(const TPersistent &Source) override;
    // A missing or unknown kind name loads as fstFileNameExtReal.
    void LoadFromIni(TCustomIniFile &Ini, const QString &Section) override;
    void SaveToIni(TCustomIniFile &Ini, const QString &Section) override;
};

class TFileSelTypeList : public TTavObjectList<TFileSel> {
public:
    TFileSelTypeList() : TTavObjectList<TFileSel>(true) {}

    int Add(TFileSelType Value) { return TTavObjectList<TFileSel>::Add(std::make_unique<TFileSel>(Value)); }
    using TTavObjectList<TFileSel>::Add;

    // Another column list: the same kinds in the same order. Any other object:
    // only itself.
    virtual bool Equals(const TObject *Obj) const;
};

// A named column list.
class TColTemplate : public TTavPersistent {
public:
    TColTemplate() = default;
    explicit TColTemplate(const QString &AName) : Name(AName) {}

    QString Name;

    TFileSelTypeList &Cols() { return m_cols; }
    const TFileSelTypeList &Cols() const { return m_cols; }
    // Copies the columns of Value; the template keeps its own list.
    void SetCols(const TFileSelTypeList &Value);

    void Assign(const TPersistent &Source) override;
    // The columns live in the sections Section + ".1", ".2", ...
    void LoadFromIni(TCustomIniFile &Ini, const QString &Section) override;
    void SaveToIni(TCustomIniFile &Ini, const QString &Section) override;

private:
    TFileSelTypeList m_cols;
};

class TColTemplates : public TTavObjectList<TColTemplate> {
public:
    TColTemplates() : TTavObjectList<TColTemplate>(true) {}

    // The template chosen last; -1 for none.
    int LastSelected = -1;

    void Assign(const TObject *Source) override;
    // The first template whose columns equal those of Tmpl; -1 if none.
    int IndexOfCols(const TColTemplate &Tmpl) const;
    // Without any stored template the list gets the default templates.
    void LoadFromIni(TCustomIniFile &Ini, const QString &SectionPrefix) override;
    using TTavObjectList<TColTemplate>::LoadFromIni;
    // Appends each default template whose columns are not in the list yet.
    void AddDefTmpl();
};
