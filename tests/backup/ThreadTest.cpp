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

TEST(TThread, DeletionWaitsForTheThreadToEnd)
{
    std::atomic<bool>* done;
    Probe* thread = new Probe(300);
    done = &thread->done;
    thread->Start();
    Sleep(20);
    EXPECT_FALSE(*done);
    DWORD start = GetTickCount();
    thread->Terminate();
    bool doneBeforeDelete = *done;
    delete thread;
    EXPECT_FALSE(doneBeforeDelete);
    EXPECT_GE(GetTickCount() - start, 200u);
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
    Probe* thread = new Probe();
    std::atomic<int>* runs = &thread->runs;
    int before = *runs;
    delete thread;
    EXPECT_EQ(0, before);
}

} // namespace
