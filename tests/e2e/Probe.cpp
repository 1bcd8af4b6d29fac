// A helper of the whole-program tests: looks at a running main program from outside, through its
// windows, as a user would, and does what a user does there. Commands (the title is the main
// window's caption):
//   probe wait <title> <seconds>        waits until the main window shows; exit code 1 if it never does
//   probe state <title>                 prints the copy window (whether it shows, its panel and
//                                       status lines), then the main window: the drive box, the status
//                                       label, the two buttons and the backup-folder list's check marks
//   probe watch <title>                 until the main window has gone, prints a line whenever the
//                                       copy window shows or hides: "shown|hidden <panel> | <status>"
//   probe tick <title> <index>          ticks entry <index> of the backup-folder list
//   probe click <title> <caption>       clicks the main window's button with that caption
//   probe devicechange <title> <event>  sends WM_DEVICECHANGE with that event code
//   probe close <title>                 closes the main window (its close box)
//   probe windows <title>               prints the number of main windows with that title
//   probe processes <file name>         prints the number of processes of that program file
//   probe boxes                         prints the text of every open message box and answers it
//   probe move <title> <left> <top>     moves the main window, as a user drags it
//   probe rect <class> [<title>]        prints the screen rectangle of a shown top-level window of
//                                       that class: left top width height
#include <windows.h>
#include <commctrl.h>
#include <tlhelp32.h>

#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace
{

const char kMainClass[] = "TMainForm";
const char kCopyClass[] = "TCopyFileForm";

std::string ClassOf(HWND window)
{
    char name[128] = {};
    GetClassNameA(window, name, sizeof name);
    return name;
}

// The text of a window as the system keeps it, read without a message to the window's thread
// (which may be busy or asleep).
std::string PeekText(HWND window)
{
    wchar_t text[512] = {};
    InternalGetWindowText(window, text, 512);
    char utf8[1024] = {};
    WideCharToMultiByte(CP_UTF8, 0, text, -1, utf8, sizeof utf8, nullptr, nullptr);
    return utf8;
}

std::string TextOf(HWND window)
{
    wchar_t text[512] = {};
    SendMessageTimeoutW(window, WM_GETTEXT, 512, reinterpret_cast<LPARAM>(text), SMTO_ABORTIFHUNG, 5000,
                        nullptr);
    char utf8[1024] = {};
    WideCharToMultiByte(CP_UTF8, 0, text, -1, utf8, sizeof utf8, nullptr, nullptr);
    return utf8;
}

// A message to a control of the program, answered within a few seconds or taken as 0.
LRESULT Ask(HWND window, UINT message, WPARAM w, LPARAM l)
{
    DWORD_PTR result = 0;
    if (!SendMessageTimeoutW(window, message, w, l, SMTO_ABORTIFHUNG, 5000, &result))
        return 0;
    return static_cast<LRESULT>(result);
}

std::vector<HWND> Descendants(HWND parent)
{
    std::vector<HWND> windows;
    EnumChildWindows(
        parent,
        [](HWND child, LPARAM list) -> BOOL
        {
            reinterpret_cast<std::vector<HWND>*>(list)->push_back(child);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&windows));
    return windows;
}

std::vector<HWND> TopLevel(const char* className, const char* title)
{
    struct Search
    {
        const char* className;
        const char* title;
        std::vector<HWND> found;
    } search = {className, title, {}};
    EnumWindows(
        [](HWND window, LPARAM p) -> BOOL
        {
            Search& s = *reinterpret_cast<Search*>(p);
            char text[512] = {};
            GetWindowTextA(window, text, sizeof text);
            if (ClassOf(window) == s.className && (!s.title || std::strcmp(text, s.title) == 0))
                s.found.push_back(window);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

HWND MainWindow(const char* title)
{
    std::vector<HWND> found = TopLevel(kMainClass, title);
    return found.empty() ? nullptr : found.front();
}

// The drive box is the one drop-down list without edit field; the status label and the
// backup-folder list share its group box.
struct MainControls
{
    HWND drives = nullptr;
    HWND status = nullptr;
    HWND deviceList = nullptr;
};

MainControls FindControls(HWND main)
{
    MainControls controls;
    for (HWND child : Descendants(main))
        if (ClassOf(child) == "ComboBox" && (GetWindowLongW(child, GWL_STYLE) & 3) == CBS_DROPDOWNLIST)
            controls.drives = child;
    if (!controls.drives)
        return controls;
    HWND group = GetParent(controls.drives);
    for (HWND child : Descendants(group))
    {
        if (GetParent(child) != group)
            continue;
        std::string name = ClassOf(child);
        if (name == "Static")
            controls.status = child;
        else if (name == WC_LISTVIEWA)
            controls.deviceList = child;
    }
    return controls;
}

HWND Button(HWND main, const char* caption)
{
    for (HWND child : Descendants(main))
        if (ClassOf(child) == "Button" && PeekText(child) == caption)
            return child;
    return nullptr;
}

// The copy window and the two lines of it that tell which job ran and how far it got (the panel
// and the status label, at their places in the window), all read without a message, since the
// job keeps the window's thread busy or asleep. The window keeps its texts after a job.
struct CopyWindowView
{
    bool Shown = false;
    std::string Panel;
    std::string Status;
};

CopyWindowView ViewCopyWindow()
{
    CopyWindowView view;
    std::vector<HWND> found = TopLevel(kCopyClass, nullptr);
    if (found.empty())
        return view;
    HWND copy = found.front();
    view.Shown = IsWindowVisible(copy);
    for (HWND child : Descendants(copy))
    {
        RECT r;
        GetWindowRect(child, &r);
        MapWindowPoints(nullptr, copy, reinterpret_cast<POINT*>(&r), 2);
        if (r.left == 8 && r.top == 8)
            view.Panel = PeekText(child);
        else if (r.left == 8 && r.top == 40)
            view.Status = PeekText(child);
    }
    return view;
}

int State(const char* title)
{
    CopyWindowView copy = ViewCopyWindow();
    std::printf("copywindow=%s\n", copy.Shown ? "shown" : "hidden");
    std::printf("copypanel=%s\n", copy.Panel.c_str());
    std::printf("copystatus=%s\n", copy.Status.c_str());
    HWND main = MainWindow(title);
    if (!main)
    {
        std::printf("main=none\n");
        return 1;
    }
    MainControls c = FindControls(main);
    std::printf("main=%s\n", IsWindowVisible(main) ? "shown" : "hidden");
    if (c.drives)
    {
        std::string items;
        LRESULT count = Ask(c.drives, CB_GETCOUNT, 0, 0);
        for (LRESULT i = 0; i < count; ++i)
        {
            wchar_t item[64] = {};
            if (Ask(c.drives, CB_GETLBTEXTLEN, i, 0) < 63)
                Ask(c.drives, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(item));
            char text[128] = {};
            WideCharToMultiByte(CP_UTF8, 0, item, -1, text, sizeof text, nullptr, nullptr);
            items += (i ? " " : "") + std::string(text);
        }
        std::printf("drives=%s\n", items.c_str());
        std::printf("selected=%d\n", int(Ask(c.drives, CB_GETCURSEL, 0, 0)));
    }
    if (c.status)
        std::printf("status=%s\n", PeekText(c.status).c_str());
    const char* buttons[] = {"Backup", "Restore"};
    for (const char* caption : buttons)
        if (HWND button = Button(main, caption))
            std::printf("%s=%s\n", caption, IsWindowEnabled(button) ? "enabled" : "disabled");
    if (c.deviceList)
    {
        std::string marks;
        LRESULT count = Ask(c.deviceList, LVM_GETITEMCOUNT, 0, 0);
        for (LRESULT i = 0; i < count; ++i)
        {
            LRESULT state = Ask(c.deviceList, LVM_GETITEMSTATE, i, LVIS_STATEIMAGEMASK);
            marks += ((state & LVIS_STATEIMAGEMASK) >> 12) == 2 ? "x" : "-";
        }
        std::printf("devicelist=%s\n", marks.c_str());
    }
    return 0;
}

// Looks every 20 ms, so that even a short job's showing is seen.
int Watch(const char* title)
{
    _setmode(_fileno(stdout), _O_BINARY); // lines end as the scripts' own do
    bool shown = false;
    for (int gone = 0; gone < 50; Sleep(20))
    {
        gone = MainWindow(title) ? 0 : gone + 1;
        CopyWindowView copy = ViewCopyWindow();
        if (copy.Shown == shown)
            continue;
        shown = copy.Shown;
        std::printf("%s %s | %s\n", shown ? "shown" : "hidden", copy.Panel.c_str(), copy.Status.c_str());
        std::fflush(stdout);
    }
    return 0;
}

// The list lives in the other process: the item record it reads must be there too.
int Tick(const char* title, int index)
{
    HWND main = MainWindow(title);
    MainControls c = main ? FindControls(main) : MainControls();
    if (!c.deviceList)
        return 1;
    DWORD pid = 0;
    GetWindowThreadProcessId(c.deviceList, &pid);
    HANDLE process = OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_WRITE | PROCESS_VM_READ, FALSE, pid);
    if (!process)
        return 1;
    LVITEMW item = {};
    item.stateMask = LVIS_STATEIMAGEMASK;
    item.state = INDEXTOSTATEIMAGEMASK(2);
    void* remote = VirtualAllocEx(process, nullptr, sizeof item, MEM_COMMIT, PAGE_READWRITE);
    bool ok = remote && WriteProcessMemory(process, remote, &item, sizeof item, nullptr) &&
              SendMessageW(c.deviceList, LVM_SETITEMSTATE, index, reinterpret_cast<LPARAM>(remote));
    if (remote)
        VirtualFreeEx(process, remote, 0, MEM_RELEASE);
    CloseHandle(process);
    return ok ? 0 : 1;
}

int Processes(const char* fileName)
{
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    PROCESSENTRY32 entry = {};
    entry.dwSize = sizeof entry;
    int count = 0;
    for (BOOL more = Process32First(snapshot, &entry); more; more = Process32Next(snapshot, &entry))
        if (_stricmp(entry.szExeFile, fileName) == 0)
            ++count;
    CloseHandle(snapshot);
    std::printf("%d\n", count);
    return 0;
}

int Boxes()
{
    for (HWND box : TopLevel("#32770", nullptr))
    {
        if (!IsWindowVisible(box))
            continue;
        std::string text;
        for (HWND child : Descendants(box))
            if (ClassOf(child) == "Static" && !TextOf(child).empty())
                text += TextOf(child);
        std::printf("box: %s\n", text.c_str());
        PostMessageW(box, WM_COMMAND, IDOK, 0);
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    std::string command = argc > 1 ? argv[1] : "";
    const char* title = argc > 2 ? argv[2] : "";
    if (command == "wait" && argc == 4)
    {
        for (int i = 0, tries = std::atoi(argv[3]) * 10; i < tries; ++i, Sleep(100))
            if (HWND main = MainWindow(title))
                if (IsWindowVisible(main))
                    return 0;
        return 1;
    }
    if (command == "state" && argc == 3)
        return State(title);
    if (command == "watch" && argc == 3)
        return Watch(title);
    if (command == "tick" && argc == 4)
        return Tick(title, std::atoi(argv[3]));
    if (command == "click" && argc == 4)
    {
        HWND main = MainWindow(title);
        HWND button = main ? Button(main, argv[3]) : nullptr;
        return button && PostMessageW(button, BM_CLICK, 0, 0) ? 0 : 1;
    }
    if (command == "devicechange" && argc == 4)
    {
        HWND main = MainWindow(title);
        DWORD_PTR result = 0;
        return main && SendMessageTimeoutW(main, WM_DEVICECHANGE, std::strtoul(argv[3], nullptr, 0), 0,
                                           SMTO_NORMAL, 20000, &result)
                   ? 0
                   : 1;
    }
    if (command == "close" && argc == 3)
    {
        HWND main = MainWindow(title);
        return main && PostMessageW(main, WM_CLOSE, 0, 0) ? 0 : 1;
    }
    if (command == "windows" && argc == 3)
    {
        std::printf("%d\n", int(TopLevel(kMainClass, title).size()));
        return 0;
    }
    if (command == "processes" && argc == 3)
        return Processes(argv[2]);
    if (command == "boxes")
        return Boxes();
    if (command == "move" && argc == 5)
    {
        HWND main = MainWindow(title);
        return main && SetWindowPos(main, nullptr, std::atoi(argv[3]), std::atoi(argv[4]), 0, 0,
                                    SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE)
                   ? 0
                   : 1;
    }
    if (command == "rect" && (argc == 3 || argc == 4))
    {
        for (HWND window : TopLevel(argv[2], argc == 4 ? argv[3] : nullptr))
        {
            RECT r;
            if (IsWindowVisible(window) && GetWindowRect(window, &r))
            {
                std::printf("%ld %ld %ld %ld\n", r.left, r.top, r.right - r.left, r.bottom - r.top);
                return 0;
            }
        }
        return 1;
    }
    std::fprintf(stderr,
                 "usage: probe "
                 "wait|state|watch|tick|click|devicechange|close|windows|processes|boxes|move|rect ...\n");
    return 2;
}
