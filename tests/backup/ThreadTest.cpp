// The thread class: created suspended, started once, termination only a request, deletion joins.
#include "vcl/Thread.h"

#include <gtest/gtest.h>

#include <atomic>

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
    Sleep(200);
    EXPECT_EQ(0, thread.runs);
    EXPECT_NE(nullptr, thread.Handle());
    thread.Start();
    thread.Start();
    thread.WaitFor();
    EXPECT_EQ(1, thread.runs);
    EXPECT_TRUE(thread.done);
}

// Touches only process-wide values, so that the base class's own wait is what keeps it safe.
std::atomic<int> sleeperRuns{0};
std::atomic<bool> sleeperDone{false};

class Sleeper : public TThread
{
protected:
    void Execute() override
    {
        ++sleeperRuns;
        Sleep(300);
        sleeperDone = true;
    }
};

TEST(TThread, DeletionWaitsForTheThreadToEnd)
{
    sleeperRuns = 0;
    sleeperDone = false;
    Sleeper* thread = new Sleeper();
    thread->Start();
    Sleep(20);
    thread->Terminate(); // a request only: the sleeper does not look at it
    EXPECT_FALSE(sleeperDone);
    delete thread;
    EXPECT_TRUE(sleeperDone) << "deletion returned before the thread ended";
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
    WaitForSingleObject(thread.Handle(), INFINITE);
    EXPECT_TRUE(thread.done);
    EXPECT_EQ(1, thread.runs) << "the object is still there and readable";
}

TEST(TThread, DeletingANeverStartedThreadRunsNothing)
{
    sleeperRuns = 0;
    DWORD start = GetTickCount();
    delete new Sleeper();
    EXPECT_EQ(0, sleeperRuns);
    EXPECT_LT(GetTickCount() - start, 250u);
}

} // namespace
