// The folders the Windows shell knew by number (CSIDL), mapped to the
// desktop's folders of the user.
#pragma once

#include <QString>

// The folder's path without a trailing "/"; empty for numbers without a counterpart.
QString SpecialFolderPath(int Csidl);
// The folder of the running program file, without a trailing "/".
QString ProgramFolder();
// The running program file.
QString ProgramFile();
