// The column values of one found file: for each column kind the text to show
// and, where that text does not sort as it stands, a separate sort value.
// Runs on the scan thread.
#pragma once

#include "FileSelType.h"
#include "TavComObj.h"
#include "foundation/TavUtilConvert.h"
#include "foundation/TavUtilFileInfo.h"
#include "platform/os/DirEntries.h"

#include <QByteArray>
#include <QSize>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class TimgData;
class TTavMediaInfo;

class TFileColValues {
public:
    TFileColValues();
    ~TFileColValues();
    TFileColValues(const TFileColValues &) = delete;
    TFileColValues &operator=(const TFileColValues &) = delete;

    // Trailing folders shown by fstDirRealDepth (program setting "DirRealDepth").
    int DirRealDepth = 1;
    // Extensions of the readable picture formats, as the open dialog's filter
    // lists them (GetImgFilesFilter unless the listing options say otherwise).
    QString PictureExts;
    // Asked while a reader works long (exiftool, media data, checksums);
    // true stops it.
    std::function<bool()> Cancelled;
    // The exiftool call and its time limit per file.
    std::vector<QByteArray> ExifToolCommand{"exiftool", "-tab", "-s"};
    int ExifToolTimeLimitMs = 60000;

    // Starts the next file: the folder it lies in (no trailing "/" except the
    // root), its directory entry and size.
    void SetFile(const QString &Folder, const TSearchRec &FileInfo, int64_t FileSize);

    // Clears both outputs, then fills them for Kind. An empty sort value means
    // the row sorts by the display text. Kinds that read a file's contents
    // (HTML title, internet shortcut) may raise when the file cannot be read;
    // the picture, EXIF and other reader kinds never do: a file they cannot
    // read leaves their cells empty.
    void PrintCol(TFileSelType Kind, QString &SortValue, QString &DisplayText);
    // Frees the readers of the current file (after its row); SetFile does too.
    void EndFile();

    // Each reader is tried at most once per file; true when its data is there.
    bool LoadOfficeDocInfo();
    bool LoadFileVersionInfo();
    bool LoadPicture();
    bool LoadVideoInfo();
    bool LoadExif();

    const TSearchRec &FileInfo() const { return m_rec; }
    int64_t FileSize() const { return m_size; }
    const QString &Folder() const { return m_folder; }
    const QString &FullPath() const { return m_fullPath; }
    // With its dot, as in the name.
    const QString &Ext() const { return m_ext; }
    // The full path as the user sees it; made at the first request.
    const QString &NiceName();

private:
    void printReaderCol(TFileSelType Kind, QString &SortValue, QString &DisplayText);
    void printMediaCol(TFileSelType Kind, QString &DisplayText);
    void printVersionCol(TFileSelType Kind, QString &DisplayText);
    void printDocCol(TFileSelType Kind, QString &SortValue, QString &DisplayText);
    void printDirectCol(TFileSelType Kind, QString &DisplayText);
    QString exifValue(const char *Key) const;
    // Loader rule: a settled state answers at once; a blocked reader answers
    // false and stays untried; otherwise Read decides, once.
    bool load(TBoolean3 &State, bool Blocked, const std::function<bool()> &Read);

    // Per reader: blUnknown not tried, blTrue read, blFalse not available.
    TBoolean3 m_docState = blUnknown;
    TBoolean3 m_versionState = blUnknown;
    TBoolean3 m_pictureState = blUnknown;
    TBoolean3 m_mediaState = blUnknown;
    TBoolean3 m_exifState = blUnknown;
    // Some reader has succeeded for this file.
    bool m_anyRead = false;
    TOfficeDocInfo m_doc;
    TFileVersionInfo m_version;
    QSize m_pictureSize;
    std::unique_ptr<TTavMediaInfo> m_media;
    std::unique_ptr<TimgData> m_exif;

    TSearchRec m_rec;
    int64_t m_size = 0;
    QString m_folder;
    QString m_fullPath;
    QString m_ext;
    QString m_niceName;
    bool m_niceNameSet = false;
};
