/*
 * Points a file dialog at a path: an existing file is selected inside its folder; otherwise the
 * dialog opens that folder or a parent path.
 */
#include "TavUtilPathsUi.h"

#include "foundation/TavUtilPaths.h"

#include <QFileDialog>
#include <QFileInfo>

void OpenDlgInit(QFileDialog &OpenDlg, const QString &FileName)
{
    const QFileInfo fi(FileName);
    if (!FileName.isEmpty() && fi.exists() && !fi.isDir()) {
        OpenDlg.setDirectory(fi.absolutePath());
        OpenDlg.selectFile(fi.fileName());
        return;
    }
    // Reached for empty, missing or folder paths; clearing the selection drops any file name
    // selected before.
    OpenDlg.selectFile(QString());
    if (FileName.isEmpty())
        return;
    if (fi.isDir()) {
        OpenDlg.setDirectory(FileName);
        return;
    }
    // The path from DelLastDirOrFile is used only when it is an existing folder; otherwise the
    // dialog's folder is left as it is.
    const QString parent = DelLastDirOrFile(FileName);
    if (!parent.isEmpty() && QFileInfo(parent).isDir())
        OpenDlg.setDirectory(parent);
}
