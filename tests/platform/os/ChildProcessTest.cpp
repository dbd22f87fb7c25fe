/*
 * Runs real programs through RunChildProcess, using a helper that sets a 20 s time limit and an
 * output cap and collects each output line. The cases check several things: arguments arrive as
 * raw bytes without a shell, lines are split with carriage returns removed, standard input is
 * empty and standard error is dropped. They also check that the cap stops an endless writer and
 * that a missing program counts as a failed start.
 */
#include "platform/os/ChildProcess.h"

#include <gtest/gtest.h>

namespace {

struct TRun {
    TChildRunResult Result;
    std::vector<QByteArray> Lines;
};

TRun run(std::vector<QByteArray> Argv, int64_t Cap = 1 << 20)
{
    TRun r;
    TChildRunOptions o;
    o.Argv = std::move(Argv);
    o.MaxOutputBytes = Cap;
    o.TimeLimitMs = 20000;
    o.OnLine = [&](const QByteArray &Line) { r.Lines.push_back(Line); };
    r.Result = RunChildProcess(o);
    return r;
}

TEST(ChildProcessTest, ArgumentsReachTheProgramAsBytesAndLinesComeBackSplit)
{
    const QByteArray odd("caf\xE9 \"x\" $HOME");  // not UTF-8, shell characters
    // "$1" is the fifth argv entry, handed to sh as it stands, so $HOME and the quotes reach
    // printf unexpanded. The \r is stripped, the blank line kept, and the last line kept though no
    // newline ends it.
    const TRun r = run({"sh", "-c", "printf '%s\\r\\n' \"$1\"; printf 'zwei\\n\\ndrei'; exit 3", "sh", odd});
    EXPECT_EQ(r.Result.Status, TChildRunStatus::Finished);
    EXPECT_EQ(r.Result.ExitCode, 3);
    EXPECT_EQ(r.Lines, (std::vector<QByteArray>{odd, "zwei", "", "drei"}));
}

TEST(ChildProcessTest, InputIsEmptyAndErrorsAreDropped)
{
    // cat ends at once only because standard input is empty; "fehler" goes to standard error and
    // never reaches OnLine.
    const TRun r = run({"sh", "-c", "cat; echo fehler >&2; echo ende"});
    EXPECT_EQ(r.Result.Status, TChildRunStatus::Finished);
    EXPECT_EQ(r.Lines, (std::vector<QByteArray>{"ende"}));
}

TEST(ChildProcessTest, OutputIsCapped)
{
    const TRun r = run({"sh", "-c", "while :; do echo 0123456789; done"}, 1000);
    EXPECT_EQ(r.Result.Status, TChildRunStatus::OutputCapped);
    int64_t total = 0;
    for (const QByteArray &l : r.Lines) {
        EXPECT_EQ(l, "0123456789");
        // Each line counts with its newline, 11 bytes, so a 1000-byte cap holds at most 90 whole
        // lines, 990 bytes.
        total += l.size() + 1;
    }
    EXPECT_LE(total, 1000);
    EXPECT_GE(total, 900);
}

TEST(ChildProcessTest, MissingProgramIsReported)
{
    EXPECT_EQ(run({"catalox-no-such-program"}).Result.Status, TChildRunStatus::StartFailed);
    // An empty argument list is a failed start too.
    EXPECT_EQ(run({}).Result.Status, TChildRunStatus::StartFailed);
}

}  // namespace
