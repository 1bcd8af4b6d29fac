// Looks at the visible top-level window with a given title from outside its program:
//   window_probe <title> [close]
// Prints the texts of the window and of every window inside it, one "text=..." line each (UTF-8),
// and with "close" sends it WM_CLOSE. Exit code 0 when such a window exists, 1 when not.
#include <windows.h>

#include <cstdio>
#include <string>

namespace
{

struct Search
{
    std::wstring title;
    HWND found = nullptr;
};

// A program may show more than one window of that title (its application window beside its main
// window): the one that holds controls counts.

std::wstring TextOf(HWND window)
{
    wchar_t text[512] = {};
    GetWindowTextW(window, text, 512);
    return text;
}

void Print(const std::wstring& text)
{
    int bytes = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr);
    std::string utf8(bytes > 0 ? bytes - 1 : 0, '\0');
    if (bytes > 1)
        WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, &utf8[0], bytes, nullptr, nullptr);
    std::printf("text=%s\n", utf8.c_str());
}

BOOL CALLBACK FindTopLevel(HWND window, LPARAM parameter)
{
    Search& search = *reinterpret_cast<Search*>(parameter);
    if (!IsWindowVisible(window) || TextOf(window) != search.title)
        return TRUE;
    if (!search.found || GetWindow(window, GW_CHILD))
        search.found = window;
    return GetWindow(window, GW_CHILD) ? FALSE : TRUE;
}

BOOL CALLBACK PrintChild(HWND window, LPARAM)
{
    Print(TextOf(window));
    return TRUE;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
    {
        std::fprintf(stderr, "usage: window_probe <title> [close]\n");
        return 2;
    }
    Search search;
    int units = MultiByteToWideChar(CP_ACP, 0, argv[1], -1, nullptr, 0);
    search.title.assign(units > 0 ? units - 1 : 0, L'\0');
    if (units > 1)
        MultiByteToWideChar(CP_ACP, 0, argv[1], -1, &search.title[0], units);

    EnumWindows(FindTopLevel, reinterpret_cast<LPARAM>(&search));
    if (!search.found)
        return 1;
    Print(TextOf(search.found));
    EnumChildWindows(search.found, PrintChild, 0);
    std::fflush(stdout);
    if (argc > 2 && std::string(argv[2]) == "close")
        PostMessageW(search.found, WM_CLOSE, 0, 0);
    return 0;
}
