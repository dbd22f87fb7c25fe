// Starting programs: detached, or waited for while the caller keeps its
// event loop alive.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>

// A regular file the user may execute that is a program (binary or script),
// not a document that merely carries the execute bit (as on FAT media).
bool IsProgramFile(const QString &Path);

// Starts Program detached; false when it could not be started.
bool StartProgram(const QString &Program, const QStringList &Args, const QString &Dir);

// Starts Program and, with Wait, waits for it in steps of 100 ms, calling
// Between after each step. True when started and, if waited for, it ended
// normally with exit code 0.
bool RunProgram(const QString &Program, const QStringList &Args, const QString &Dir, bool Wait,
                const std::function<void()> &Between = {});
