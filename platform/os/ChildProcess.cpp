/*
 * Runs an external program and reads its standard output line by line within a time limit.
 * RunChildProcess spawns the program in its own process group, with stdin and stderr on /dev/null
 * and stdout on a pipe. It then polls the pipe and hands each complete line to OnLine until end of
 * output, cancellation, the deadline or the output cap. On end of output it waits for the exit and
 * takes the exit code; otherwise, or when the program outlives the limit, stopGroup ends and reaps
 * the whole group.
 */
#include "ChildProcess.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace {

using Clock = std::chrono::steady_clock;

// Longest wait between checks of Cancelled and the deadline.
constexpr int kPollMs = 100;
// How long the group gets after SIGTERM before SIGKILL.
constexpr int kTermGraceMs = 500;

// Owns the spawn objects so they are destroyed on every way out of the spawn block.
struct TSpawnSetup {
    posix_spawn_file_actions_t Actions;
    posix_spawnattr_t Attr;
    TSpawnSetup()
    {
        posix_spawn_file_actions_init(&Actions);
        posix_spawnattr_init(&Attr);
    }
    ~TSpawnSetup()
    {
        posix_spawn_file_actions_destroy(&Actions);
        posix_spawnattr_destroy(&Attr);
    }
};

// Waits for the child without blocking longer than Ms; true once reaped.
bool reapWithin(pid_t Pid, int Ms, int *Status)
{
    const auto end = Clock::now() + std::chrono::milliseconds(Ms);
    for (;;) {
        const pid_t r = ::waitpid(Pid, Status, WNOHANG);
        // A failure other than EINTR also counts as done, so callers never wait on a child that
        // cannot be reaped.
        if (r == Pid || (r < 0 && errno != EINTR))
            return true;
        if (Clock::now() >= end)
            return false;
        ::usleep(5000);
    }
}

void stopGroup(pid_t Pid, int *Status)
{
    ::kill(-Pid, SIGTERM);
    if (!reapWithin(Pid, kTermGraceMs, Status)) {
        ::kill(-Pid, SIGKILL);
        // Blocking wait, retried when a signal interrupts it.
        while (::waitpid(Pid, Status, 0) < 0 && errno == EINTR) {
        }
    }
    // Whatever the child left behind in its group goes too.
    ::kill(-Pid, SIGKILL);
}

}  // namespace

TChildRunResult RunChildProcess(const TChildRunOptions &Options)
{
    TChildRunResult result;
    if (Options.Argv.empty() || Options.Argv.front().isEmpty())
        return result;

    int fds[2];
    // Both ends are close-on-exec, but dup2 onto fd 1 gives the child a copy without that flag.
    // Once the parent closes its write end after spawning, the read side sees end of output when
    // the child's copies close.
    if (::pipe2(fds, O_CLOEXEC) != 0)
        return result;

    pid_t pid = -1;
    int rc;
    {
        TSpawnSetup s;
        posix_spawn_file_actions_addopen(&s.Actions, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_adddup2(&s.Actions, fds[1], 1);
        posix_spawn_file_actions_addopen(&s.Actions, 2, "/dev/null", O_WRONLY, 0);
        // Gives the child its own group for stopGroup, an empty signal mask, and default handling
        // of the listed signals whatever the parent has set.
        posix_spawnattr_setflags(&s.Attr, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
        posix_spawnattr_setpgroup(&s.Attr, 0);
        sigset_t none;
        sigemptyset(&none);
        posix_spawnattr_setsigmask(&s.Attr, &none);
        sigset_t defaults;
        sigemptyset(&defaults);
        for (int sig : {SIGPIPE, SIGTERM, SIGINT, SIGHUP, SIGCHLD})
            sigaddset(&defaults, sig);
        posix_spawnattr_setsigdefault(&s.Attr, &defaults);

        // The copy provides the writable char pointers argv needs while Options stays const.
        std::vector<QByteArray> args = Options.Argv;
        std::vector<char *> argv;
        for (QByteArray &a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        // posix_spawnp searches PATH for argv[0].
        rc = ::posix_spawnp(&pid, argv[0], &s.Actions, &s.Attr, argv.data(), environ);
    }
    ::close(fds[1]);
    if (rc != 0) {
        ::close(fds[0]);
        return result;
    }

    // A negative limit counts as 0, which times out before the first read.
    const auto deadline = Clock::now() + std::chrono::milliseconds(std::max(Options.TimeLimitMs, 0));
    const auto timeLeftMs = [&] {
        return std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    };
    result.Status = TChildRunStatus::Finished;
    QByteArray pending;
    int64_t total = 0;
    // Hands each complete line in pending to OnLine without its '\n' or a trailing '\r' and keeps
    // the unfinished tail; with flushRest it also sends that tail as a last line.
    const auto deliver = [&](bool flushRest) {
        qsizetype start = 0;
        for (qsizetype lf; (lf = pending.indexOf('\n', start)) >= 0; start = lf + 1) {
            QByteArray line = pending.mid(start, lf - start);
            if (line.endsWith('\r'))
                line.chop(1);
            if (Options.OnLine)
                Options.OnLine(line);
        }
        pending.remove(0, start);
        if (flushRest && !pending.isEmpty()) {
            if (pending.endsWith('\r'))
                pending.chop(1);
            if (Options.OnLine)
                Options.OnLine(pending);
            pending.clear();
        }
    };

    char buf[16384];
    for (;;) {
        if (Options.Cancelled && Options.Cancelled()) {
            result.Status = TChildRunStatus::Cancelled;
            break;
        }
        const auto left = timeLeftMs();
        if (left <= 0) {
            result.Status = TChildRunStatus::TimedOut;
            break;
        }
        pollfd p{fds[0], POLLIN, 0};
        // Waits at most 100 ms so cancellation is seen promptly; a timeout or a poll error loops
        // back to the checks.
        const int r = ::poll(&p, 1, int(std::min<int64_t>(left, kPollMs)));
        if (r <= 0)
            continue;
        const ssize_t n = ::read(fds[0], buf, sizeof buf);
        if (n < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        // Zero bytes means every holder of the write end has closed it; other read errors also end
        // the loop as Finished.
        if (n <= 0)
            break;  // end of output
        // Only up to MaxOutputBytes is kept: with 10 allowed, 8 already read and 5 arriving, 2 are
        // kept and the run ends as OutputCapped.
        const int64_t take = std::min<int64_t>(n, Options.MaxOutputBytes - total);
        pending.append(buf, qsizetype(take));
        total += take;
        if (take < n) {
            result.Status = TChildRunStatus::OutputCapped;
            break;
        }
        deliver(false);
    }
    ::close(fds[0]);

    int status = 0;
    if (result.Status == TChildRunStatus::Finished) {
        // The unterminated last line is delivered only here, on a normal end.
        deliver(true);
        // The output is closed; the program may still be finishing.
        for (;;) {
            // Waits in 100 ms slices so cancellation and the deadline are still checked while the
            // program finishes.
            if (reapWithin(pid, kPollMs, &status)) {
                // ExitCode is set only for a normal exit, not for death by a signal.
                if (WIFEXITED(status))
                    result.ExitCode = WEXITSTATUS(status);
                // Once the program is reaped, no signal is sent to its group.
                return result;
            }
            if (Options.Cancelled && Options.Cancelled()) {
                result.Status = TChildRunStatus::Cancelled;
                break;
            }
            if (timeLeftMs() <= 0) {
                result.Status = TChildRunStatus::TimedOut;
                break;
            }
        }
    } else if (result.Status == TChildRunStatus::OutputCapped) {
        // Complete lines before the cap are still delivered; the partial tail is dropped.
        deliver(false);
    }
    // Reached on cancellation, timeout or the cap, including a program that outlives the deadline
    // after closing its output.
    stopGroup(pid, &status);
    return result;
}
