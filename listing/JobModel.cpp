/*
 * Implements the folder entries, column entries and column templates: each persistent class copies
 * its own fields in Assign only when the source has its own type, and otherwise passes the source
 * to the base class. Each class reads or writes its keys in one ini section after the base class
 * has handled its part. The folder list finds entries by comparing directory strings and counts
 * listed folders into the first entry whose path begins the folder path. A template stores its
 * columns in sub-sections of its own section, and the template list adds default templates when
 * loading leaves it empty.
 */
#include "JobModel.h"

#include "foundation/TavUtilPaths.h"
#include "foundation/TavUtilText.h"

// ---------------------------------------------------------------- TDirFolder

TDirFolder::TDirFolder(const QString &ADir, int AFolderDepth, bool AIgnore) : FolderDepth(AFolderDepth), Ignore(AIgnore)
{
    SetDir(ADir);
}

void TDirFolder::SetDir(const QString &Value)
{
    // Only a value that HasDriveOnly accepts keeps its trailing separator; every other value goes
    // through RemoveTrailingBackslash, so the constructor and SetDir store the same form that
    // IndexOfDir later compares against.
    m_dir = HasDriveOnly(Value) ? Value : RemoveTrailingBackslash(Value);
}

void TDirFolder::Assign(const TPersistent &Source)
{
    // Any other source type falls through to the base Assign. The run counter SubDirsListed is
    // copied here, unlike in LoadFromIni.
    if (const auto *src = dynamic_cast<const TDirFolder *>(&Source)) {
        m_dir = src->m_dir;
        FolderDepth = src->FolderDepth;
        SubDirsListed = src->SubDirsListed;
        Ignore = src->Ignore;
        return;
    }
    TTavPersistent::Assign(Source);
}

void TDirFolder::LoadFromIni(TCustomIniFile &Ini, const QString &Section)
{
    TTavPersistent::LoadFromIni(Ini, Section);
    m_dir = Ini.ReadString(Section, QStringLiteral("Folder"), QString());
    // A missing SubDirs key loads as -1, which means every subfolder level is listed.
    FolderDepth = Ini.ReadInteger(Section, QStringLiteral("SubDirs"), -1);
    Ignore = Ini.ReadBool(Section, QStringLiteral("Ignore"), false);
    // The per-run counter is not stored, so a freshly loaded folder starts at zero.
    SubDirsListed = 0;
}

void TDirFolder::SaveToIni(TCustomIniFile &Ini, const QString &Section)
{
    TTavPersistent::SaveToIni(Ini, Section);
    Ini.WriteString(Section, QStringLiteral("Folder"), m_dir);
    Ini.WriteInteger(Section, QStringLiteral("SubDirs"), FolderDepth);
    Ini.WriteBool(Section, QStringLiteral("Ignore"), Ignore);
}

// ---------------------------------------------------------------- TDirFolderList

int TDirFolderList::IndexOfDir(const QString &Dir) const
{
    for (int i = 0; i < Count(); ++i) {
        // This is a linear scan, so with duplicate entries the earliest one is found.
        if (SameDir(Items(i)->Dir(), Dir))
            return i;
    }
    return -1;
}

void TDirFolderList::IncSubDirsListed(const QString &Folder)
{
    for (TDirFolder *f : *this) {
        // Only the first entry that contains Folder is counted, so order matters: with "/a" before
        // "/a/b", a folder "/a/b/c" counts into "/a" and "/a/b" stays unchanged.
        if (BeginsWithDir(Folder, f->Dir())) {
            ++f->SubDirsListed;
            return;
        }
    }
}

bool TDirFolderList::HasSubDirsListed(const QString &Folder) const
{
    const int i = IndexOfDir(Folder);
    // The check is strictly greater than one, so an entry with exactly one listed folder answers
    // false, as does an unknown Folder.
    return i >= 0 && Items(i)->SubDirsListed > 1;
}

// ---------------------------------------------------------------- TFileSel

void TFileSel::Assign(const TPersistent &Source)
{
    if (const auto *src = dynamic_cast<const TFileSel *>(&Source)) {
        Value = src->Value;
        return;
    }
    TTavPersistent::Assign(Source);
}

void TFileSel::LoadFromIni(TCustomIniFile &Ini, const QString &Section)
{
    TTavPersistent::LoadFromIni(Ini, Section);
    Value = StrToFileSelType(Ini.ReadString(Section, QStringLiteral("Value"), QString()), fstFileNameExtReal);
}

void TFileSel::SaveToIni(TCustomIniFile &Ini, const QString &Section)
{
    TTavPersistent::SaveToIni(Ini, Section);
    Ini.WriteString(Section, QStringLiteral("Value"), FileSelTypeToStr(Value));
}

// ---------------------------------------------------------------- TFileSelTypeList

bool TFileSelTypeList::Equals(const TObject *Obj) const
{
    const auto *other = dynamic_cast<const TFileSelTypeList *>(Obj);
    // A null Obj or an object of another type only equals this list when it is this very object,
    // so null always gives false.
    if (!other)
        return Obj == this;
    // The count is compared first, then the Values pairwise in order, so {name, size} and {size,
    // name} are different lists.
    if (other->Count() != Count())
        return false;
    for (int i = 0; i < Count(); ++i) {
        if (Items(i)->Value != other->Items(i)->Value)
            return false;
    }
    return true;
}

// ---------------------------------------------------------------- TColTemplate

void TColTemplate::SetCols(const TFileSelTypeList &Value)
{
    // Passing the template's own list skips the copy instead of assigning the list to itself.
    if (&Value != &m_cols)
        m_cols.Assign(&Value);
}

void TColTemplate::Assign(const TPersistent &Source)
{
    if (const auto *src = dynamic_cast<const TColTemplate *>(&Source)) {
        Name = src->Name;
        // SetCols copies the items, so the two templates never share a column list.
        SetCols(src->m_cols);
        return;
    }
    TTavPersistent::Assign(Source);
}

void TColTemplate::LoadFromIni(TCustomIniFile &Ini, const QString &Section)
{
    TTavPersistent::LoadFromIni(Ini, Section);
    Name = Ini.ReadString(Section, QStringLiteral("Name"), QString());
    m_cols.LoadFromIni(Ini, Section + u'.');
}

void TColTemplate::SaveToIni(TCustomIniFile &Ini, const QString &Section)
{
    TTavPersistent::SaveToIni(Ini, Section);
    Ini.WriteString(Section, QStringLiteral("Name"), Name);
    m_cols.SaveToIni(Ini, Section + u'.');
}

// ---------------------------------------------------------------- TColTemplates

void TColTemplates::Assign(const TObject *Source)
{
    TTavObjectList<TColTemplate>::Assign(Source);
    // The base class copies the templates; LastSelected is taken only from a TColTemplates source
    // and kept unchanged otherwise.
    if (const auto *src = dynamic_cast<const TColTemplates *>(Source))
        LastSelected = src->LastSelected;
}

int TColTemplates::IndexOfCols(const TColTemplate &Tmpl) const
{
    for (int i = 0; i < Count(); ++i) {
        if (Items(i)->Cols().Equals(&Tmpl.Cols()))
            return i;
    }
    return -1;
}

void TColTemplates::LoadFromIni(TCustomIniFile &Ini, const QString &SectionPrefix)
{
    TTavObjectList<TColTemplate>::LoadFromIni(Ini, SectionPrefix);
    // Defaults are added only when nothing was stored, so templates the user deleted do not come
    // back while any template remains.
    if (IsEmpty())
        AddDefTmpl();
}

void TColTemplates::AddDefTmpl()
{
    const struct {
        const char16_t *name;
        std::initializer_list<TFileSelType> cols;
    } defaults[] = {
        {u"Datei-Liste", {fstFileNameExtReal, fstFileSizeBytes}},
        {u"Audio-Liste (MP3, usw.)", {fstFileNameExtReal, fstMmDuration}},
        {u"Film-Liste", {fstFileNameExtReal, fstMmDuration, fstMmYear, fstAudioBitRate}},
    };
    for (const auto &d : defaults) {
        auto tmpl = std::make_unique<TColTemplate>(QString::fromUtf16(d.name));
        for (TFileSelType k : d.cols)
            tmpl->Cols().Add(k);
        // Duplicates are judged by columns, not by name: a stored template with the same columns
        // under another name blocks that default, and the unique_ptr then frees the unused
        // template.
        if (IndexOfCols(*tmpl) < 0)
            Add(std::move(tmpl));
    }
}
