// Drives the setup wizard of another process for the end-to-end tests, one action per start.
// Every wait gives up after a minute, which a loaded machine does not reach:
//
//   wizardclicker TITLE wait [ID]     waits for the wizard, and for control ID to be visible
//   wizardclicker TITLE running [ID...]  waits for the Running state (Install/Remove disabled) and
//                                     the first step of its progress bar, sends the wizard the
//                                     commands ID at once, prints the dump, and "progress later N"
//                                     once the bar has climbed further or stands at its end
//   wizardclicker TITLE click ID      clicks control ID as the mouse would
//   wizardclicker TITLE command ID    sends the wizard the command ID (IDOK: Enter, IDCANCEL: Escape)
//   wizardclicker TITLE settled       succeeds when the wizard has handled what was sent to it
//                                     before and still runs
//   wizardclicker TITLE drag X Y DX DY [LEFT TOP]  presses the mouse at client point X,Y, moves it
//                                     by DX,DY and releases it; with LEFT TOP, waits for the window
//                                     to stand there; prints the window's position
//   wizardclicker TITLE dump          prints the window and each control: "id visible enabled text"
//   wizardclicker TITLE gone          waits for the wizard to end
//   wizardclicker TITLE absent        succeeds when no such window exists now
//
// Exit code 0 on success, 1 on a timeout or a missing window.
#include <windows.h>

#include <commctrl.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace
{

const DWORD kTimeoutMs = 60000;

HWND FindWizard(const char* title)
{
    HWND window = FindWindowA(nullptr, title);
    return window && IsWindowVisible(window) ? window : nullptr;
}

template <typename Condition> bool WaitFor(Condition condition)
{
    DWORD start = GetTickCount();
    while (!condition())
    {
        if (GetTickCount() - start > kTimeoutMs)
            return false;
        Sleep(50);
    }
    return true;
}

// Where the wizard's progress bar stands; -1 without one.
int ProgressOf(HWND wizard)
{
    HWND bar = FindWindowExA(wizard, nullptr, PROGRESS_CLASSA, nullptr);
    return bar ? static_cast<int>(SendMessageA(bar, PBM_GETPOS, 0, 0)) : -1;
}

// A message sent to the wizard returns once its thread has taken it from its queue, which it does
// only while it pumps messages.
bool AnswersAMessage(HWND wizard)
{
    DWORD_PTR result = 0;
    return SendMessageTimeoutA(wizard, WM_NULL, 0, 0, SMTO_NORMAL, kTimeoutMs, &result) != 0;
}

void Dump(HWND wizard)
{
    RECT window;
    GetWindowRect(wizard, &window);
    printf("window %ld %ld %ld %ld\n", window.left, window.top, window.right - window.left,
           window.bottom - window.top);
    HRGN region = CreateRectRgn(0, 0, 0, 0);
    if (GetWindowRgn(wizard, region) != ERROR)
    {
        int w = window.right - window.left;
        int h = window.bottom - window.top;
        printf("region corners %d %d %d %d centre %d\n", PtInRegion(region, 0, 0),
               PtInRegion(region, w - 1, 0), PtInRegion(region, 0, h - 1), PtInRegion(region, w - 1, h - 1),
               PtInRegion(region, w / 2, h / 2));
    }
    else
        printf("region none\n");
    DeleteObject(region);
    for (HWND child = GetWindow(wizard, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
    {
        char text[1024] = "";
        GetWindowTextA(child, text, sizeof text);
        RECT r;
        GetWindowRect(child, &r);
        printf("%d %d %d %ld,%ld,%ld,%ld %s\n", GetDlgCtrlID(child), IsWindowVisible(child) ? 1 : 0,
               IsWindowEnabled(child) ? 1 : 0, r.left - window.left, r.top - window.top, r.right - r.left,
               r.bottom - r.top, text);
        char className[64] = "";
        GetClassNameA(child, className, sizeof className);
        if (lstrcmpiA(className, PROGRESS_CLASSA) == 0)
            printf("progress %d\n", ProgressOf(wizard));
    }
    char caption[1024] = "";
    GetWindowTextA(wizard, caption, sizeof caption);
    printf("caption %s\n", caption);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3)
        return 2;
    const char* title = argv[1];
    const char* action = argv[2];
    const int id = argc > 3 ? atoi(argv[3]) : -1;

    if (strcmp(action, "gone") == 0)
        return WaitFor([&] { return FindWindowA(nullptr, title) == nullptr; }) ? 0 : 1;
    if (strcmp(action, "absent") == 0)
        return FindWindowA(nullptr, title) == nullptr ? 0 : 1;

    HWND wizard = nullptr;
    if (!WaitFor([&] { return (wizard = FindWizard(title)) != nullptr; }))
        return 1;

    if (strcmp(action, "wait") == 0)
    {
        if (id < 0)
            return 0;
        return WaitFor(
                   [&]
                   {
                       HWND control = GetDlgItem(wizard, id);
                       return control && IsWindowVisible(control);
                   })
                   ? 0
                   : 1;
    }
    if (strcmp(action, "running") == 0)
    {
        // The bar's timer starts when the Running state has set all its controls. One process sees
        // the state and the climb: the Running state lasts only as long as the install.
        int first = -1;
        bool finished = false;
        if (!WaitFor(
                [&]
                {
                    finished = IsWindowVisible(GetDlgItem(wizard, IDOK)) != FALSE;
                    return finished ||
                           (!IsWindowEnabled(GetDlgItem(wizard, 1000)) && (first = ProgressOf(wizard)) > 0);
                }) ||
            finished)
        {
            printf("%s\n", finished ? "finished before the Running state was seen" : "no Running state");
            return 1;
        }
        // Commands for the Running state go from here, before a slow machine lets the install end.
        for (int arg = 3; arg < argc; ++arg)
            SendMessageA(wizard, WM_COMMAND, MAKEWPARAM(atoi(argv[arg]), BN_CLICKED), 0);
        Dump(wizard);
        // The bar only climbs: from where it stands now, which is no lower than what the dump shows.
        first = ProgressOf(wizard);
        int later = first;
        bool climbed = WaitFor([&] { return (later = ProgressOf(wizard)) > first || later == 100; });
        printf("progress later %d\n", later);
        return climbed ? 0 : 1;
    }
    if (strcmp(action, "settled") == 0)
    {
        // Twice: an end of the wizard asked for before the first answer takes effect by the second.
        return AnswersAMessage(wizard) && AnswersAMessage(wizard) && IsWindowVisible(wizard) ? 0 : 1;
    }
    if (strcmp(action, "dump") == 0)
    {
        Dump(wizard);
        return 0;
    }
    if (strcmp(action, "click") == 0)
    {
        HWND control = GetDlgItem(wizard, id);
        if (!control)
            return 1;
        // A press and a release inside the button, as the mouse gives them.
        RECT r;
        GetClientRect(control, &r);
        LPARAM point = MAKELPARAM(r.right / 2, r.bottom / 2);
        SendMessageA(control, WM_LBUTTONDOWN, MK_LBUTTON, point);
        SendMessageA(control, WM_LBUTTONUP, 0, point);
        return 0;
    }
    if (strcmp(action, "drag") == 0 && (argc == 7 || argc == 9))
    {
        POINT at = {atoi(argv[3]), atoi(argv[4])};
        ClientToScreen(wizard, &at);
        const int dx = atoi(argv[5]);
        const int dy = atoi(argv[6]);
        auto mouse = [](DWORD flags, int x, int y)
        {
            INPUT input = {};
            input.type = INPUT_MOUSE;
            input.mi.dx = x * 65535 / (GetSystemMetrics(SM_CXSCREEN) - 1);
            input.mi.dy = y * 65535 / (GetSystemMetrics(SM_CYSCREEN) - 1);
            input.mi.dwFlags = flags | MOUSEEVENTF_ABSOLUTE | MOUSEEVENTF_MOVE;
            SendInput(1, &input, sizeof input);
            Sleep(100);
        };
        mouse(0, at.x, at.y);
        mouse(MOUSEEVENTF_LEFTDOWN, at.x, at.y);
        for (int step = 1; step <= 4; ++step)
            mouse(0, at.x + dx * step / 4, at.y + dy * step / 4);
        mouse(MOUSEEVENTF_LEFTUP, at.x + dx, at.y + dy);
        RECT window;
        GetWindowRect(wizard, &window);
        if (argc == 9)
        {
            const LONG left = atol(argv[7]);
            const LONG top = atol(argv[8]);
            WaitFor(
                [&]
                {
                    GetWindowRect(wizard, &window);
                    return window.left == left && window.top == top;
                });
        }
        printf("moved %ld %ld\n", window.left, window.top);
        return 0;
    }
    if (strcmp(action, "command") == 0)
    {
        SendMessageA(wizard, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0);
        return 0;
    }
    return 2;
}
