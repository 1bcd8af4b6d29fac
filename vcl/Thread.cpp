#include "vcl/Thread.h"

TThread::TThread() : handle_(nullptr), threadId_(0), terminated_(0), started_(0), runExecute_(true)
{
    handle_ = CreateThread(nullptr, 0, &TThread::ThreadProc, this, CREATE_SUSPENDED, &threadId_);
}

TThread::~TThread()
{
    if (!handle_)
        return;
    if (InterlockedExchange(&started_, 1) == 0)
    {
        // Never started: let the thread run out without calling Execute.
        runExecute_ = false;
        ResumeThread(handle_);
    }
    WaitForSingleObject(handle_, INFINITE);
    CloseHandle(handle_);
}

void TThread::Start()
{
    if (handle_ && InterlockedExchange(&started_, 1) == 0)
        ResumeThread(handle_);
}

void TThread::Terminate()
{
    InterlockedExchange(&terminated_, 1);
}

void TThread::WaitFor()
{
    if (handle_ && InterlockedCompareExchange(&started_, 0, 0) != 0)
        WaitForSingleObject(handle_, INFINITE);
}

DWORD WINAPI TThread::ThreadProc(void* self)
{
    TThread* thread = static_cast<TThread*>(self);
    if (thread->runExecute_)
        thread->Execute();
    return 0;
}
