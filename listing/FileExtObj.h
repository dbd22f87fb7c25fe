// File-type groups offered for the file masks: the user's own groups and the
// built-in ones, which are never saved.
#pragma once

#include "foundation/TavList.h"
#include "foundation/TavPersistent.h"

#include <QString>

class TFileExtItem : public TTavPersistent {
public:
    TFileExtItem() = default;
    TFileExtItem(const QString &ACaption, const QString &AExtensions, const QString &AExtensionsExclude = QString(),
                 bool ASystem = false);

    QString Caption;             // the group's name
    QString Extensions;          // ";"-separated masks to include
    QString ExtensionsExclude;   // masks to exclude
    bool System = false;         // built in, never saved

    void Assign(const TPersistent &Source) override;
    void LoadFromIni(TCustomIniFile &Ini, const QString &Section) override;
    void SaveToIni(TCustomIniFile &Ini, const QString &Section) override;
};

// Saving writes the user's groups only, numbered without gaps.
class TFileExtList : public TTavObjectList<TFileExtItem> {
public:
    TFileExtList();

    // Puts the built-in groups in front: "Alle Dateien", "Bild-Dateien",
    // "Audio-Dateien", "Video-Dateien". The media and picture readers name
    // the masks they handle; the picture group adds the picture formats the
    // program can load.
    void InsertSystemGroups(const QString &VideoExts, const QString &AudioExts, const QString &ExifExts);
};
