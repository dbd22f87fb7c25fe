// Runs a helper program and reads its output line by line on the calling
// thread, with a time limit, an output cap and a cancel query.
#pragma once

#include <QByteArray>
#include <cstdint>
#include <functional>
#include <vector>

struct TChildRunOptions {
    // Program and arguments as raw bytes (file names reach the program
    // unchanged); the program is searched on PATH.
    std::vector<QByteArray> Argv;
    int TimeLimitMs = 60000;
    int64_t MaxOutputBytes = 1 << 20;
    // Asked every 100 ms; true stops the program.
    std::function<bool()> Cancelled;
    // Each output line as it arrives: split at LF, a CR before it dropped.
    std::function<void(const QByteArray &Line)> OnLine;
};

enum class TChildRunStatus {
    Finished,     // the program ended by itself
    StartFailed,  // it could not be started (not found, not executable)
    Cancelled,
    TimedOut,
    OutputCapped  // stopped after MaxOutputBytes
};

struct TChildRunResult {
    TChildRunStatus Status = TChildRunStatus::StartFailed;
    int ExitCode = -1;  // when Finished and it exited normally
};

// Starts the program in its own process group with stdin and stderr on
// /dev/null. When it is cancelled, runs out of time or writes too much, the
// whole group gets SIGTERM, then SIGKILL; the child is always reaped.
TChildRunResult RunChildProcess(const TChildRunOptions &Options);
