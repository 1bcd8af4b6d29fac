// The thread class: created suspended, started once, termination only a request, deletion waits
// for Execute to return.
#include "vcl/Thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace
{

class Probe : public TThread
{
public:
    explicit Probe(DWORD workMs = 0) : workMs_(workMs) {}
    ~Probe() override { WaitFor(); }

    std::atomic<int> runs{0};
    std::atomic<bool> done{false};
    std::atomic<bool> sawTerminate{false};
    std::atomic<bool> waitForTerminate{false};

protected:
    void Execute() override
    {
        ++runs;
        while (waitForTerminate && !Terminated())
            Sleep(1);
        sawTerminate = Terminated();
        Sleep(workMs_);
        done = true;
    }

private:
    DWORD workMs_;
};

TEST(TThread, SuspendedUntilStartedAndStartedOnce)
{
    Probe thread;
    Sleep(200); // a thread that started on its own would run meanwhile
    EXPECT_EQ(0, thread.runs);
    thread.Start();
    thread.Start();
    thread.WaitFor();
    EXPECT_EQ(1, thread.runs);
    EXPECT_TRUE(thread.done);
}

// Touches only process-wide values, so that the base class's own wait is what keeps it safe once
// Execute runs: it signals that it has begun, then works until the test releases it.
std::atomic<int> sleeperRuns{0};
std::atomic<bool> sleeperDone{false};
HANDLE sleeperBegun = CreateEventW(nullptr, TRUE, FALSE, nullptr);
HANDLE sleeperRelease = CreateEventW(nullptr, TRUE, FALSE, nullptr);

// Only ends a test that hangs.
const DWORD kHangLimitMs = 120000;

class Sleeper : public TThread
{
protected:
    void Execute() override
    {
        ++sleeperRuns;
        SetEvent(sleeperBegun);
        WaitForSingleObject(sleeperRelease, kHangLimitMs);
        sleeperDone = true;
    }
};

TEST(TThread, DeletionWaitsForTheThreadToEnd)
{
    sleeperRuns = 0;
    sleeperDone = false;
    ResetEvent(sleeperBegun);
    ResetEvent(sleeperRelease);
    Sleeper* thread = new Sleeper();
    thread->Start();
    ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(sleeperBegun, kHangLimitMs));
    thread->Terminate(); // a request only: the sleeper does not look at it
    std::atomic<bool> deleted{false};
    std::thread deleter(
        [&]
        {
            delete thread;
            deleted = true;
        });
    Sleep(200); // a deletion that did not wait would return meanwhile
    EXPECT_FALSE(deleted) << "deletion returned while the thread was still working";
    EXPECT_FALSE(sleeperDone);
    SetEvent(sleeperRelease);
    deleter.join();
    EXPECT_TRUE(sleeperDone);
    EXPECT_EQ(1, sleeperRuns);
}

TEST(TThread, TerminateIsARequestSeenByExecute)
{
    Probe thread;
    thread.waitForTerminate = true;
    thread.Start();
    Sleep(100);
    EXPECT_FALSE(thread.done) << "the worker runs until it looks at the request";
    thread.Terminate();
    thread.WaitFor();
    EXPECT_TRUE(thread.sawTerminate);
}

TEST(TThread, ThreadEndsWithoutFreeingTheObject)
{
    Probe thread;
    thread.Start();
    thread.WaitFor();
    EXPECT_TRUE(thread.done);
    EXPECT_EQ(1, thread.runs) << "the object is still there and readable";
}

TEST(TThread, DeletingANeverStartedThreadRunsNothing)
{
    sleeperRuns = 0;
    ResetEvent(sleeperRelease);
    delete new Sleeper(); // an Execute run here would count itself
    EXPECT_EQ(0, sleeperRuns);
}

} // namespace
