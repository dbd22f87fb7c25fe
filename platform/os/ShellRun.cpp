/*
 * Decides whether a path is a runnable program and starts programs through QProcess, either
 * detached or waited for. RunProgram hands over to StartProgram when it need not wait; when it
 * waits, it polls so that the caller's Between callback can keep an event loop going.
 */
#include "ShellRun.h"

#include <QFileInfo>
#include <QMimeDatabase>
#include <QProcess>

bool IsProgramFile(const QString &Path)
{
    const QFileInfo fi(Path);
    if (!fi.isFile() || !fi.isExecutable())
        return false;
    // Matching by content rather than by name, so a script without an extension still counts.
    // inherits also accepts subtypes of the listed types.
    const QMimeType t = QMimeDatabase().mimeTypeForFile(fi, QMimeDatabase::MatchContent);
    for (const char *m : {"application/x-executable", "application/x-pie-executable", "application/x-sharedlib",
                          "application/x-shellscript", "text/x-python", "text/x-python3", "application/x-perl"})
        if (t.inherits(QString::fromLatin1(m)))
            return true;
    return false;
}

bool StartProgram(const QString &Program, const QStringList &Args, const QString &Dir)
{
    return QProcess::startDetached(Program, Args, Dir);
}

bool RunProgram(const QString &Program, const QStringList &Args, const QString &Dir, bool Wait,
                const std::function<void()> &Between)
{
    if (!Wait)
        return StartProgram(Program, Args, Dir);
    QProcess p;
    p.setProgram(Program);
    p.setArguments(Args);
    if (!Dir.isEmpty())
        p.setWorkingDirectory(Dir);
    p.setProcessChannelMode(QProcess::ForwardedChannels);
    p.start();
    if (!p.waitForStarted(-1))
        return false;
    // waitForFinished returns false both on a timeout and when the process is no longer running,
    // so the state check ends the loop instead of polling forever.
    while (!p.waitForFinished(100)) {
        if (p.state() == QProcess::NotRunning)
            break;
        if (Between)
            Between();
    }
    // A crash counts as failure even if the exit code reads 0.
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}
