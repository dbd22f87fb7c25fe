// The column values of one found file: for each column kind the text to show
// and, where that text does not sort as it stands, a separate sort value.
// Runs on the scan thread.
#pragma once

#include "FileSelType.h"
#include "platform/os/DirEntries.h"

#include <QString>
#include <cstdint>

class TFileColValues {
public:
    // Trailing folders shown by fstDirRealDepth (program setting "DirRealDepth").
    int DirRealDepth = 1;

    // Starts the next file: the folder it lies in (no trailing "/" except the
    // root), its directory entry and size.
    void SetFile(const QString &Folder, const TSearchRec &FileInfo, int64_t FileSize);

    // Clears both outputs, then fills them for Kind. An empty sort value means
    // the row sorts by the display text. Kinds that read a file's contents
    // (HTML title, internet shortcut) may raise when the file cannot be read.
    void PrintCol(TFileSelType Kind, QString &SortValue, QString &DisplayText);

    const TSearchRec &FileInfo() const { return m_rec; }
    int64_t FileSize() const { return m_size; }
    const QString &Folder() const { return m_folder; }
    const QString &FullPath() const { return m_fullPath; }
    // With its dot, as in the name.
    const QString &Ext() const { return m_ext; }
    // The full path as the user sees it; made at the first request.
    const QString &NiceName();

private:
    TSearchRec m_rec;
    int64_t m_size = 0;
    QString m_folder;
    QString m_fullPath;
    QString m_ext;
    QString m_niceName;
    bool m_niceNameSet = false;
};
