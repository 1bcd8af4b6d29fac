// Stands in for the main program beside the launcher: notes in its own folder that it started,
// with its command line and whether a launcher window was to be seen at that moment.
#include <windows.h>

#include <cstdio>
#include <string>

static BOOL CALLBACK FindLauncherWindow(HWND hwnd, LPARAM found)
{
    wchar_t name[64] = {};
    GetClassNameW(hwnd, name, 64);
    if (IsWindowVisible(hwnd) && std::wstring(name) == L"TForm1")
        *reinterpret_cast<bool*>(found) = true;
    return TRUE;
}

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int)
{
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring folder(path);
    folder.resize(folder.find_last_of(L'\\') + 1);

    bool launcherWindow = false;
    EnumWindows(FindLauncherWindow, reinterpret_cast<LPARAM>(&launcherWindow));

    FILE* file = _wfopen((folder + L"started.txt").c_str(), L"w");
    if (!file)
        return 1;
    fprintf(file, "program=%ls\ncommandline=%ls\nlauncherwindow=%d\n", path, GetCommandLineW(),
            launcherWindow ? 1 : 0);
    fclose(file);
    return 0;
}
