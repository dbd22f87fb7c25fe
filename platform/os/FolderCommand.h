// A command in the folder menus of the common file managers that starts a
// program on the chosen folder: a KDE service menu, a Nemo action and a
// Nautilus script, all per user under $XDG_DATA_HOME. No file manager is made
// the handler of folders: that would take over opening them.
#pragma once

#include <QString>
#include <QStringList>

// Command: the program and its arguments, "%1" standing for the folder.
// Removes an earlier installation of UniqueName first. Raises EInOutError
// (platform/rtl) when a file cannot be written.
void FolderCommandInstall(const QString &UniqueName, const QString &Caption, const QStringList &Command);
// Deletes every file of UniqueName; raises EInOutError when one stays.
void FolderCommandRemove(const QString &UniqueName);
// The caption of an installed command; empty when there is none.
QString FolderCommandCaption(const QString &UniqueName);

// The files of the command (for checks and tests).
QString FolderCommandServiceMenu(const QString &UniqueName);
QString FolderCommandNemoAction(const QString &UniqueName);
QString FolderCommandNautilusScript(const QString &Caption);
