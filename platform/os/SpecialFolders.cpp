/*
 * Maps the numeric folder codes to the user's desktop folders through QStandardPaths, with a few
 * fixed paths, and finds the running executable and its folder. SpecialFolderPath is a single
 * switch: unknown numbers give an empty string.
 */
#include "SpecialFolders.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

QString location(QStandardPaths::StandardLocation l)
{
    // writableLocation gives an empty string when Qt cannot determine the folder, so the caller
    // sees it as having no counterpart.
    return QStandardPaths::writableLocation(l);
}

}  // namespace

QString SpecialFolderPath(int Csidl)
{
    switch (Csidl) {
    case 0:    // desktop
    case 16:   // desktop folder
        return location(QStandardPaths::DesktopLocation);
    case 5:    // personal
    case 12:   // my documents
        return location(QStandardPaths::DocumentsLocation);
    case 13:
        return location(QStandardPaths::MusicLocation);
    case 14:
        return location(QStandardPaths::MoviesLocation);
    case 39:
        return location(QStandardPaths::PicturesLocation);
    case 21:
        // Fixed under the home folder; QStandardPaths is not asked for this one.
        return QDir::homePath() + QStringLiteral("/Templates");
    case 26:   // application data
        return location(QStandardPaths::GenericConfigLocation);
    case 28:   // local application data
        return location(QStandardPaths::GenericDataLocation);
    case 35:   // common application data
        return QStringLiteral("/etc/xdg");
    case 40:   // profile
        return QDir::homePath();
    default:
        return {};
    }
}

QString ProgramFile()
{
    // canonicalFilePath resolves the /proc link to the real file and is empty when it cannot,
    // which is when the Qt fallback is used.
    const QString exe = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
    if (!exe.isEmpty())
        return exe;
    return QCoreApplication::applicationFilePath();
}

QString ProgramFolder()
{
    // absolutePath drops the file name and leaves no trailing "/".
    return QFileInfo(ProgramFile()).absolutePath();
}
