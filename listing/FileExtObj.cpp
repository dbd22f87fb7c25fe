/*
 * Keeps named groups of include and exclude file masks with a built-in flag, copies them between
 * objects and reads and writes them in ini sections. The list owns its items and skips built-in
 * ones when saving. The built-in groups reach the front by being inserted at index 0 one after
 * another.
 */
#include "FileExtObj.h"

#include "foundation/TavUtilPaths.h"

TFileExtItem::TFileExtItem(const QString &ACaption, const QString &AExtensions, const QString &AExtensionsExclude,
                           bool ASystem)
    : Caption(ACaption), Extensions(AExtensions), ExtensionsExclude(AExtensionsExclude), System(ASystem)
{
}

void TFileExtItem::Assign(const TPersistent &Source)
{
    // Copies only when Source is a TFileExtItem; anything else is passed to the base class's
    // Assign.
    if (const auto *src = dynamic_cast<const TFileExtItem *>(&Source)) {
        Caption = src->Caption;
        Extensions = src->Extensions;
        ExtensionsExclude = src->ExtensionsExclude;
        System = src->System;
        return;
    }
    TTavPersistent::Assign(Source);
}

void TFileExtItem::LoadFromIni(TCustomIniFile &Ini, const QString &Section)
{
    // System is neither read nor written, so an item keeps whatever built-in flag it already had.
    TTavPersistent::LoadFromIni(Ini, Section);
    Caption = Ini.ReadString(Section, QStringLiteral("Caption"), QString());
    Extensions = Ini.ReadString(Section, QStringLiteral("Extensions"), QString());
    ExtensionsExclude = Ini.ReadString(Section, QStringLiteral("ExtensionsExclude"), QString());
}

void TFileExtItem::SaveToIni(TCustomIniFile &Ini, const QString &Section)
{
    TTavPersistent::SaveToIni(Ini, Section);
    Ini.WriteString(Section, QStringLiteral("Caption"), Caption);
    Ini.WriteString(Section, QStringLiteral("Extensions"), Extensions);
    Ini.WriteString(Section, QStringLiteral("ExtensionsExclude"), ExtensionsExclude);
}

TFileExtList::TFileExtList() : TTavObjectList<TFileExtItem>(true)
{
    // Built-in items answer Save = false, so only the user's own groups reach the ini file.
    OnSaveItemToIni = [this](TObject *, int ItemIndex, bool &Save) { Save = !Items(ItemIndex)->System; };
}

void TFileExtList::InsertSystemGroups(const QString &VideoExts, const QString &AudioExts, const QString &ExifExts)
{
    // The picture masks are the loadable image formats plus the EXIF reader's masks, with
    // duplicates removed.
    const QString pictures = DeleteDuplicateExtensions(GetImgFilesFilter() + u';' + ExifExts);
    // Each insert at index 0 pushes the earlier ones back, so the last one inserted, "Alle
    // Dateien", ends up first and "Video-Dateien" fourth.
    Insert(0, std::make_unique<TFileExtItem>(QStringLiteral("Video-Dateien"), VideoExts, QString(), true));
    Insert(0, std::make_unique<TFileExtItem>(QStringLiteral("Audio-Dateien"), AudioExts, QString(), true));
    Insert(0, std::make_unique<TFileExtItem>(QStringLiteral("Bild-Dateien"), pictures, QString(), true));
    Insert(0, std::make_unique<TFileExtItem>(QStringLiteral("Alle Dateien"), QStringLiteral("*.*"), QString(), true));
}
