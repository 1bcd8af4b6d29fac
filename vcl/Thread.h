// The thread class of the component library: a worker object whose Execute runs on a thread of its
// own.
#pragma once

#include <windows.h>

// Created suspended; Start runs Execute once on a thread of the process's thread pool, which keeps
// a thread whose work has ended for the next work instead of ending it: a job starts one worker per
// folder and phase, and starting a thread costs milliseconds where a folder's walk may cost less.
// Terminate only raises a request that Execute may look at through Terminated (or ignore). Ending
// Execute does not free the object: its owner deletes it, and deletion waits until Execute has
// returned.
//
// A derived class calls WaitFor at the top of its own destructor, so that Execute has returned
// before the derived part goes: Execute uses the derived members.
class TThread
{
public:
    TThread();
    virtual ~TThread();
    TThread(const TThread&) = delete;
    TThread& operator=(const TThread&) = delete;

    // Starts Execute; later calls do nothing. Execute does not run when no thread can be had.
    void Start();
    // Asks Execute to end; nothing more.
    void Terminate();
    // Waits until Execute has returned (at once when it never started). Not from Execute itself.
    void WaitFor();

protected:
    virtual void Execute() = 0;
    bool Terminated() const { return InterlockedCompareExchange(&terminated_, 0, 0) != 0; }

private:
    static DWORD WINAPI Run(void* self);

    HANDLE ended_; // set once Execute has returned
    mutable LONG terminated_;
    LONG started_; // kNotStarted, kRunning or kNotRun
};
