// Stands in for the package's programs in the end-to-end tests. Started, it writes
// "<its own file name>.started" beside itself. With the arguments "window TITLE DELAY_MS" it then
// shows a top-level window of that title that takes DELAY_MS to handle its close message, as a
// running main program would, and ends when the window is closed.
#include <windows.h>

#include <cstdlib>
#include <cstring>

namespace
{

DWORD g_closeDelayMs = 0;

LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message)
    {
    case WM_CLOSE:
        Sleep(g_closeDelayMs);
        DestroyWindow(window);
        return 0;
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    default:
        return DefWindowProcA(window, message, wParam, lParam);
    }
}

} // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int)
{
    char path[MAX_PATH];
    GetModuleFileNameA(nullptr, path, MAX_PATH);
    char marker[MAX_PATH + 16];
    lstrcpyA(marker, path);
    lstrcatA(marker, ".started");
    HANDLE file =
        CreateFileA(marker, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE)
    {
        const char* commandLine = GetCommandLineA();
        DWORD written = 0;
        WriteFile(file, commandLine, static_cast<DWORD>(strlen(commandLine)), &written, nullptr);
        CloseHandle(file);
    }

    if (__argc < 4 || strcmp(__argv[1], "window") != 0)
        return 0;
    g_closeDelayMs = static_cast<DWORD>(atoi(__argv[3]));
    WNDCLASSA windowClass = {};
    windowClass.lpfnWndProc = WindowProc;
    windowClass.hInstance = instance;
    windowClass.lpszClassName = "BriskoStandIn";
    RegisterClassA(&windowClass);
    HWND window = CreateWindowA("BriskoStandIn", __argv[2], WS_OVERLAPPEDWINDOW, 10, 10, 200, 100, nullptr,
                                nullptr, instance, nullptr);
    ShowWindow(window, SW_SHOWNOACTIVATE);
    MSG msg;
    while (GetMessageA(&msg, nullptr, 0, 0) > 0)
    {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    return 0;
}
