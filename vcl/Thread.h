// The thread class of the component library: a worker object whose Execute runs on its own thread.
#pragma once

#include <windows.h>

// Created suspended; Start runs Execute once on a new thread. Terminate only raises a request that
// Execute may look at through Terminated (or ignore). Ending Execute does not free the object: its
// owner deletes it, and deletion waits for the thread to end.
//
// A derived class calls WaitFor at the top of its own destructor, so that the thread has ended
// before the derived part goes: Execute may use the derived members, and a thread that has not yet
// entered Execute needs the whole object even to call it.
class TThread
{
public:
    TThread();
    virtual ~TThread();
    TThread(const TThread&) = delete;
    TThread& operator=(const TThread&) = delete;

    // Starts the suspended thread; later calls do nothing.
    void Start();
    // Asks Execute to end; nothing more.
    void Terminate();
    // Waits until the thread has ended (at once when it never started). Not from the thread itself.
    void WaitFor();

    HANDLE Handle() const { return handle_; }
    DWORD ThreadID() const { return threadId_; }

protected:
    virtual void Execute() = 0;
    bool Terminated() const { return InterlockedCompareExchange(&terminated_, 0, 0) != 0; }

private:
    static DWORD WINAPI ThreadProc(void* self);

    HANDLE handle_;
    DWORD threadId_;
    mutable LONG terminated_;
    LONG started_;
    bool runExecute_; // false once deletion released a thread that was never started
};
