// Helpers of the window-layer tests: pumping messages as a running program does, and answering
// the prompts that a test causes.
#pragma once

#include "vcl/Vcl.h"

#include <functional>
#include <string>
#include <vector>

namespace vcltest
{

// Handles messages for about ms milliseconds: only where nothing is awaited (a check that something
// does not happen); a wait for a state uses PumpUntil.
inline void Pump(int ms)
{
    DWORD start = GetTickCount();
    do
    {
        Application->ProcessMessages();
        Sleep(1);
    } while (static_cast<int>(GetTickCount() - start) < ms);
}

// Handles messages until done() holds or timeoutMs passed; returns done(). The limit is far above
// what a busy machine needs: it only ends a wait that would never end.
inline bool PumpUntil(const std::function<bool()>& done, int timeoutMs = 60000)
{
    DWORD start = GetTickCount();
    while (!done() && static_cast<int>(GetTickCount() - start) < timeoutMs)
    {
        Application->ProcessMessages();
        Sleep(1);
    }
    return done();
}

// Records every message box and answers it with answer.
struct MessageLog
{
    struct Box
    {
        std::wstring text, caption;
        UINT flags;
    };
    std::vector<Box> boxes;
    int answer = IDOK;

    MessageLog()
    {
        UserPrompts().MessageW =
            [this](HWND, const std::wstring& text, const std::wstring& caption, UINT flags)
        {
            boxes.push_back({text, caption, flags});
            return answer;
        };
    }
    ~MessageLog() { UserPrompts().MessageW = nullptr; }
};

// A form of its own window class for the tests.
class TTestForm : public TTntForm
{
public:
    explicit TTestForm(TComponent* owner, const char* className = "TTestForm") : TTntForm(owner, className)
    {
        SetBounds(0, 0, 400, 300);
    }
};

} // namespace vcltest
