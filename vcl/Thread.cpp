#include "vcl/Thread.h"

namespace
{
const LONG kNotStarted = 0;
const LONG kRunning = 1; // queued or running: Execute returns some time, and ended_ is set then
const LONG kNotRun = 2;  // Start found no thread: nothing will run
} // namespace

TThread::TThread()
    : ended_(CreateEventW(nullptr, TRUE, FALSE, nullptr)), terminated_(0), started_(kNotStarted)
{
}

TThread::~TThread()
{
    WaitFor();
    if (ended_)
        CloseHandle(ended_);
}

void TThread::Start()
{
    if (InterlockedCompareExchange(&started_, kRunning, kNotStarted) != kNotStarted)
        return;
    // A long function to the pool: Execute may wait at a pause for as long as the user likes, and
    // the pool must then give the next work a thread of its own instead of queueing it behind.
    if (!ended_ || !QueueUserWorkItem(&TThread::Run, this, WT_EXECUTELONGFUNCTION))
        InterlockedExchange(&started_, kNotRun);
}

void TThread::Terminate()
{
    InterlockedExchange(&terminated_, 1);
}

void TThread::WaitFor()
{
    if (InterlockedCompareExchange(&started_, 0, 0) == kRunning)
        WaitForSingleObject(ended_, INFINITE);
}

DWORD WINAPI TThread::Run(void* self)
{
    TThread* thread = static_cast<TThread*>(self);
    thread->Execute();
    SetEvent(thread->ended_); // from here on the object may be gone
    return 0;
}
