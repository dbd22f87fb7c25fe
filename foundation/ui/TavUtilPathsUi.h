// File dialogs prepared from a path.
#pragma once

#include <QString>

class QFileDialog;

// Opens the dialog in the file's folder with the file selected; for a folder
// or a file not yet there, in that folder or the nearest existing parent.
void OpenDlgInit(QFileDialog &OpenDlg, const QString &FileName);
