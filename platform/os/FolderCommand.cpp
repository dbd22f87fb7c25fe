/*
 * Puts a command on the folder context menus of three file managers, each running Command with the
 * chosen folder in place of "%1". Under the user's generic data location it writes a KDE service
 * menu and a Nemo action named after the unique name, plus a Nautilus script named after the
 * caption. Because the script's name follows the caption, removal finds it by the marker comment
 * on its second line. Install first removes what an earlier install left. Write and delete
 * failures throw EInOutError.
 */
#include "FolderCommand.h"

#include "platform/rtl/SysUtils.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

namespace {

QString dataHome()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
}

QString nautilusDir()
{
    return dataHome() + QStringLiteral("/nautilus/scripts");
}

// A value of a desktop-entry key: backslash and control characters escaped.
QString desktopValue(const QString &s)
{
    QString r;
    for (QChar c : s) {
        switch (c.unicode()) {
        // Escapes as desktop entry values are written: a tab becomes the two characters \t, a
        // backslash \\; FolderCommandCaption undoes this.
        case '\\': r += QLatin1String("\\\\"); break;
        case '\n': r += QLatin1String("\\n"); break;
        case '\r': r += QLatin1String("\\r"); break;
        case '\t': r += QLatin1String("\\t"); break;
        default: r += c;
        }
    }
    return r;
}

// One argument of an Exec line in double quotes ("%" doubled, so no field
// code hides in it), before the value escaping of desktopValue.
QString execQuoted(const QString &arg)
{
    QString r = QStringLiteral("\"");
    for (QChar c : arg) {
        // Escaped inside the quotes, then doubled again by desktopValue: the argument a\b becomes
        // "a\\b" here and "a\\\\b" in the written file.
        if (c == u'"' || c == u'`' || c == u'$' || c == u'\\')
            r += u'\\';
        if (c == u'%')
            r += u'%';
        r += c;
    }
    return r + u'"';
}

// An Exec line: the folder argument as Placeholder, unquoted (a field code
// must not stand in quotes), its fixed parts quoted around it.
QString execLine(const QStringList &command, const QString &placeholder, bool splitAround)
{
    QStringList out;
    for (const QString &arg : command) {
        const int p = arg.indexOf(QLatin1String("%1"));
        if (p < 0) {
            out << execQuoted(arg);
            continue;
        }
        // Only the first %1 becomes the placeholder; with %f the argument --path=%1 stays unquoted
        // as --path=%f, while "%1 x" gives ""%f" x" because the blank is not plain.
        const QString before = arg.left(p), after = arg.mid(p + 2);
        auto plain = [](const QString &s) {
            for (QChar c : s)
                if (!(c.isLetterOrNumber() || c == u'=' || c == u'-' || c == u'_' || c == u'.' || c == u'/' || c == u':'))
                    return false;
            return true;
        };
        // Without quotes only plain characters may touch the field code.
        if (plain(before) && plain(after) && splitAround)
            out << before + placeholder + after;
        else
            out << execQuoted(before) + placeholder + execQuoted(after);
    }
    return out.join(u' ');
}

// One word of a POSIX shell script in single quotes.
QString shellQuoted(const QString &s)
{
    QString r = QStringLiteral("'");
    for (QChar c : s) {
        if (c == u'\'')
            r += QLatin1String("'\\''");
        else
            r += c;
    }
    return r + u'\'';
}

QString shellWord(const QString &arg, const QString &var)
{
    // Fixed text is single-quoted and each %1 becomes "$d": --dir=%1/x turns into
    // '--dir='"$d"'/x'; an empty argument stays as ''.
    const QStringList parts = arg.split(QLatin1String("%1"));
    QString r;
    for (int i = 0; i < parts.size(); ++i) {
        if (i > 0)
            r += QLatin1String("\"$") + var + u'"';
        if (!parts[i].isEmpty())
            r += shellQuoted(parts[i]);
    }
    return r.isEmpty() ? QStringLiteral("''") : r;
}

void writeFile(const QString &path, const QByteArray &data, QFileDevice::Permissions perms)
{
    // The parent folders are created first; QSaveFile writes a temporary file and replaces the
    // target only on commit, so a failed write leaves the old file in place.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(data) != data.size() || !f.commit())
        throw EInOutError(QStringLiteral("Die Datei %1 kann nicht geschrieben werden. %2").arg(path, f.errorString()));
    // Permissions are set after commit, on the file that now stands at the path.
    QFile::setPermissions(path, perms);
}

void removeFile(const QString &path)
{
    QFileInfo fi(path);
    // exists() follows symlinks, so the isSymLink test lets a dangling symlink be removed too; an
    // absent file is no error.
    if (!fi.exists() && !fi.isSymLink())
        return;
    if (!QFile::remove(path))
        throw EInOutError(QStringLiteral("Die Datei %1 kann nicht gelöscht werden.").arg(path));
}

QString markerLine(const QString &uniqueName)
{
    return QStringLiteral("# ") + uniqueName;
}

// Nautilus shows the script's file name: the caption, made a valid name.
QString scriptName(const QString &caption)
{
    QString n = caption;
    n.replace(u'/', u'-');
    n.remove(QChar(0));
    // Leading dots are stripped so the script is not hidden, and slashes become dashes: ".a/b"
    // gives "a-b"; a blank result takes a fixed name.
    while (n.startsWith(u'.'))
        n.remove(0, 1);
    return n.trimmed().isEmpty() ? QStringLiteral("Ordnerbefehl") : n;
}

// Mode 0755 for files that must be executable, 0644 for the Nemo action.
const auto kExecPerms = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                        QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::ExeOther;
const auto kFilePerms = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther;

}  // namespace

QString FolderCommandServiceMenu(const QString &UniqueName)
{
    return dataHome() + QStringLiteral("/kio/servicemenus/") + UniqueName + QStringLiteral(".desktop");
}

QString FolderCommandNemoAction(const QString &UniqueName)
{
    return dataHome() + QStringLiteral("/nemo/actions/") + UniqueName + QStringLiteral(".nemo_action");
}

QString FolderCommandNautilusScript(const QString &Caption)
{
    return nautilusDir() + u'/' + scriptName(Caption);
}

void FolderCommandInstall(const QString &UniqueName, const QString &Caption, const QStringList &Command)
{
    // Removing first also clears a script left under an earlier caption, whose file name differs.
    FolderCommandRemove(UniqueName);

    const QString name = desktopValue(Caption);
    // Each template is filled in one arg() pass, so a %2 inside the caption is not replaced again;
    // KDE gets %f, a single path, Nemo %F.
    QString kde = QStringLiteral("[Desktop Entry]\nType=Service\nMimeType=inode/directory;\n"
                                 "X-KDE-ServiceTypes=KonqPopupMenu/Plugin\nActions=%1;\n\n"
                                 "[Desktop Action %1]\nName=%2\nExec=%3\n")
                      .arg(UniqueName, name, desktopValue(execLine(Command, QStringLiteral("%f"), true)));
    // Dolphin skips service menus that are not executable.
    writeFile(FolderCommandServiceMenu(UniqueName), kde.toUtf8(), kExecPerms);

    QString nemo = QStringLiteral("[Nemo Action]\nName=%1\nComment=%1\nExec=%2\nSelection=s\nExtensions=dir;\n")
                       .arg(name, desktopValue(execLine(Command, QStringLiteral("%F"), true)));
    writeFile(FolderCommandNemoAction(UniqueName), nemo.toUtf8(), kFilePerms);

    QStringList words;
    for (const QString &arg : Command)
        words << shellWord(arg, QStringLiteral("d"));
    // The \n inside IFS='\n' is a real newline in the written script, so paths with blanks stay
    // whole; each chosen folder runs the command in the background, and wait keeps the script
    // until all have ended.
    QString script = QStringLiteral("#!/bin/sh\n%1\n"
                                    "# Nautilus passes the chosen paths one per line.\n"
                                    "IFS='\n'\n"
                                    "for d in $NAUTILUS_SCRIPT_SELECTED_FILE_PATHS; do\n"
                                    "    [ -d \"$d\" ] || continue\n"
                                    "    %2 &\n"
                                    "done\n"
                                    "wait\n")
                         .arg(markerLine(UniqueName), words.join(u' '));
    writeFile(FolderCommandNautilusScript(Caption), script.toUtf8(), kExecPerms);
}

void FolderCommandRemove(const QString &UniqueName)
{
    removeFile(FolderCommandServiceMenu(UniqueName));
    removeFile(FolderCommandNemoAction(UniqueName));
    const QDir dir(nautilusDir());
    const QString marker = markerLine(UniqueName);
    // Every file in the Nautilus folder, hidden ones too, is checked; unreadable files are
    // skipped, and a matching file that cannot be deleted throws.
    for (const QFileInfo &fi : dir.entryInfoList(QDir::Files | QDir::Hidden)) {
        QFile f(fi.absoluteFilePath());
        if (!f.open(QIODevice::ReadOnly))
            continue;
        f.readLine();  // the interpreter line
        const QString second = QString::fromUtf8(f.readLine()).trimmed();
        f.close();
        if (second == marker)
            removeFile(fi.absoluteFilePath());
    }
}

QString FolderCommandCaption(const QString &UniqueName)
{
    QFile f(FolderCommandServiceMenu(UniqueName));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    bool inAction = false;
    while (!f.atEnd()) {
        const QString line = QString::fromUtf8(f.readLine()).trimmed();
        // A section header decides whether Name= lines count: the Name of [Desktop Entry] is
        // ignored, the first one in a [Desktop Action section is returned.
        if (line.startsWith(u'['))
            inAction = line.startsWith(QLatin1String("[Desktop Action"));
        else if (inAction && line.startsWith(QLatin1String("Name="))) {
            QString v = line.mid(5), r;
            for (int i = 0; i < v.size(); ++i) {
                if (v[i] == u'\\' && i + 1 < v.size()) {
                    const QChar n = v[++i];
                    r += n == u'n' ? QChar(u'\n') : n == u't' ? QChar(u'\t') : n == u'r' ? QChar(u'\r') : n;
                } else {
                    r += v[i];
                }
            }
            return r;
        }
    }
    // A missing service menu or one without an action Name gives an empty string.
    return {};
}
