/*
 * Routes every prompt through one shared set of hooks. A set hook answers; otherwise the system's
 * message box or the shell's folder browser shows. The folder browser path sets up COM for the
 * call and preselects the given folder. It converts the root path to a shell item list and back,
 * and frees what the shell allocates before returning.
 */
#include "vcl/Prompts.h"

#include <shlobj.h>

TUserPrompts& UserPrompts()
{
    // A function-local static is built on first use, and every caller shares the same hooks.
    static TUserPrompts prompts;
    return prompts;
}

int UserMessageBoxA(HWND owner, const char* text, const char* caption, UINT flags)
{
    // Null text or caption becomes an empty string, because a std::string cannot be built from a
    // null pointer.
    if (UserPrompts().MessageA)
        return UserPrompts().MessageA(owner, text ? text : "", caption ? caption : "", flags);
    return MessageBoxA(owner, text, caption, flags);
}

int UserMessageBoxW(HWND owner, const wchar_t* text, const wchar_t* caption, UINT flags)
{
    if (UserPrompts().MessageW)
        return UserPrompts().MessageW(owner, text ? text : L"", caption ? caption : L"", flags);
    return MessageBoxW(owner, text, caption, flags);
}

static int CALLBACK BrowseCallback(HWND hwnd, UINT msg, LPARAM, LPARAM data)
{
    // When the browser opens, it selects the path in data. TRUE marks data as a path string rather
    // than an item list. With no preselection, data is 0 and nothing is sent.
    if (msg == BFFM_INITIALIZED && data)
        SendMessageW(hwnd, BFFM_SETSELECTIONW, TRUE, data);
    return 0;
}

static LPITEMIDLIST ParseFolder(const std::wstring& folder)
{
    LPITEMIDLIST list = nullptr;
    IShellFolder* desktop = nullptr;
    if (SUCCEEDED(SHGetDesktopFolder(&desktop)))
    {
        // ParseDisplayName takes a writable buffer, so the path is copied. The returned list is
        // allocated by the shell and freed by the caller with CoTaskMemFree.
        std::wstring name = folder;
        if (FAILED(desktop->ParseDisplayName(nullptr, nullptr, &name[0], nullptr, &list, nullptr)))
            list = nullptr;
        desktop->Release();
    }
    return list;
}

static bool ShellSelectDirectory(const std::wstring& caption, const std::wstring& root,
                                 std::wstring& directory)
{
    // Both S_OK and S_FALSE succeed and must be balanced by CoUninitialize; a failure, such as a
    // different threading model, must not be.
    bool uninitialise = SUCCEEDED(CoInitialize(nullptr));
    BROWSEINFOW info = {};
    info.hwndOwner = GetActiveWindow();
    // A root that cannot be parsed gives a null root, so the whole namespace is shown.
    info.pidlRoot = root.empty() ? nullptr : ParseFolder(root);
    info.lpszTitle = caption.c_str();
    info.ulFlags = BIF_RETURNONLYFSDIRS;
    info.lpfn = BrowseCallback;
    // The pointer into directory stays valid because directory is not changed until the browser
    // has returned.
    info.lParam = directory.empty() ? 0 : reinterpret_cast<LPARAM>(directory.c_str());

    // The browser is modal to our windows: keep the others from being used meanwhile.
    HWND active = GetActiveWindow();
    LPITEMIDLIST chosen = SHBrowseForFolderW(&info);
    // The window active before the browser is reactivated if it still exists.
    if (active && IsWindow(active))
        SetActiveWindow(active);
    bool ok = false;
    if (chosen)
    {
        wchar_t path[MAX_PATH] = {};
        // Items that are not file-system folders have no path, so the call fails and the result is
        // false with directory unchanged.
        ok = SHGetPathFromIDListW(chosen, path) != FALSE;
        if (ok)
            directory = path;
        CoTaskMemFree(chosen);
    }
    if (info.pidlRoot)
        CoTaskMemFree(const_cast<LPITEMIDLIST>(info.pidlRoot));
    if (uninitialise)
        CoUninitialize();
    return ok;
}

bool WideSelectDirectory(const std::wstring& caption, const std::wstring& root, std::wstring& directory)
{
    if (UserPrompts().SelectDirectory)
        return UserPrompts().SelectDirectory(caption, root, directory);
    return ShellSelectDirectory(caption, root, directory);
}
