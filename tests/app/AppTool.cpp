// A helper for the whole-program tests: looks at and talks to the windows of a running program.
//   apptool wait CLASS TITLE SECONDS     until a visible top-level window of that class and title exists
//   apptool gone CLASS TITLE SECONDS     until no such window exists
//   apptool state CLASS TITLE            prints "visible iconic foreground" as 0/1 words
//   apptool expect CLASS TITLE WORD SECONDS  until the state holds WORD (such as iconic=1); when the
//                                        wait runs out, prints the state it saw last
//   apptool send CLASS TITLE MSG WPARAM  sends the message (numbers, decimal or 0x hex)
//   apptool post CLASS TITLE MSG WPARAM  posts it
//   apptool click X Y                    a left click of the mouse at that screen point
//   apptool foreground CLASS TITLE       makes the window the foreground window
//   apptool runkey                       creates HKLM ...\Run in the 32-bit view when it is missing
//   apptool runvalue                     prints the data of the Run value Zorvik_BRK (32-bit view)
//   apptool delrunvalue                  deletes that value
// Exit code 0 on success, 1 when the window was not found or the wait ran out.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace
{

HWND Find(const char* className, const char* title)
{
    return FindWindowA(className, title);
}

const wchar_t kRunKey[] = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run";
const wchar_t kRunValueName[] = L"Zorvik_BRK";

unsigned long Number(const char* text)
{
    return std::strtoul(text, nullptr, 0);
}

// "visible=1 iconic=0 foreground=1" of the window, or "no window".
std::string State(const char* className, const char* title)
{
    HWND window = Find(className, title);
    if (!window)
        return "no window";
    char text[64];
    std::snprintf(text, sizeof text, "visible=%d iconic=%d foreground=%d", IsWindowVisible(window) ? 1 : 0,
                  IsIconic(window) ? 1 : 0, GetForegroundWindow() == window ? 1 : 0);
    return text;
}

bool ExpectState(const char* className, const char* title, const char* word, double seconds)
{
    DWORD start = GetTickCount();
    std::string state;
    for (;;)
    {
        state = State(className, title);
        if (state.find(word) != std::string::npos)
            return true;
        if (GetTickCount() - start > DWORD(seconds * 1000))
        {
            std::printf("%s %s after %.0f s: %s\n", className, title, seconds, state.c_str());
            return false;
        }
        Sleep(50);
    }
}

bool WaitFor(const char* className, const char* title, double seconds, bool present)
{
    DWORD start = GetTickCount();
    for (;;)
    {
        HWND window = Find(className, title);
        bool there = window && IsWindowVisible(window);
        if (there == present)
            return true;
        if (GetTickCount() - start > DWORD(seconds * 1000))
        {
            std::printf("%s %s after %.0f s: %s\n", className, title, seconds,
                        State(className, title).c_str());
            return false;
        }
        Sleep(50);
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
        return 2;
    const std::string command = argv[1];
    if ((command == "wait" || command == "gone") && argc == 5)
        return WaitFor(argv[2], argv[3], std::atof(argv[4]), command == "wait") ? 0 : 1;
    if (command == "state" && argc == 4)
    {
        if (!Find(argv[2], argv[3]))
            return 1;
        std::printf("%s\n", State(argv[2], argv[3]).c_str());
        return 0;
    }
    if (command == "expect" && argc == 6)
        return ExpectState(argv[2], argv[3], argv[4], std::atof(argv[5])) ? 0 : 1;
    if ((command == "send" || command == "post") && argc == 6)
    {
        HWND window = Find(argv[2], argv[3]);
        if (!window)
            return 1;
        UINT msg = UINT(Number(argv[4]));
        WPARAM wParam = WPARAM(Number(argv[5]));
        if (command == "send")
            SendMessageA(window, msg, wParam, 0);
        else
            PostMessageA(window, msg, wParam, 0);
        return 0;
    }
    if (command == "foreground" && argc == 4)
    {
        HWND window = Find(argv[2], argv[3]);
        return window && SetForegroundWindow(window) ? 0 : 1;
    }
    if (command == "click" && argc == 4)
    {
        SetCursorPos(int(Number(argv[2])), int(Number(argv[3])));
        INPUT input[2] = {};
        input[0].type = input[1].type = INPUT_MOUSE;
        input[0].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
        input[1].mi.dwFlags = MOUSEEVENTF_LEFTUP;
        SendInput(2, input, sizeof(INPUT));
        Sleep(300);
        return 0;
    }
    if (command == "runkey")
    {
        HKEY key = nullptr;
        if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, kRunKey, 0, nullptr, 0, KEY_WRITE | KEY_WOW64_32KEY, nullptr,
                            &key, nullptr) != ERROR_SUCCESS)
            return 1;
        RegCloseKey(key);
        return 0;
    }
    if (command == "runvalue" || command == "delrunvalue")
    {
        HKEY key = nullptr;
        if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kRunKey, 0, KEY_READ | KEY_WRITE | KEY_WOW64_32KEY, &key) !=
            ERROR_SUCCESS)
            return 1;
        LONG result;
        if (command == "runvalue")
        {
            wchar_t data[2048] = {};
            DWORD size = sizeof data - sizeof(wchar_t);
            result =
                RegQueryValueExW(key, kRunValueName, nullptr, nullptr, reinterpret_cast<BYTE*>(data), &size);
            if (result == ERROR_SUCCESS)
                std::printf("%ls\n", data);
        }
        else
        {
            result = RegDeleteValueW(key, kRunValueName);
        }
        RegCloseKey(key);
        return result == ERROR_SUCCESS ? 0 : 1;
    }
    return 2;
}
