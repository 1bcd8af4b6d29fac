// Everything that waits for the user goes through here: message boxes (8-bit and UTF-16), the
// shell's folder browser and popup menus. A test replaces the hooks to answer and record what was
// asked; with no hook set, the system's own dialog shows.
#pragma once

#include <windows.h>

#include <functional>
#include <string>

class TTntPopupMenu;

struct TUserPrompts
{
    // Answer as MessageBox would (IDOK, IDYES, ...).
    std::function<int(HWND owner, const std::string& text, const std::string& caption, UINT flags)> MessageA;
    std::function<int(HWND owner, const std::wstring& text, const std::wstring& caption, UINT flags)>
        MessageW;
    // True with directory set to the chosen folder; false when cancelled. directory holds the
    // folder chosen beforehand (empty: none).
    std::function<bool(const std::wstring& caption, const std::wstring& root, std::wstring& directory)>
        SelectDirectory;
    // The index of the chosen entry of the menu shown at (x, y), or -1 when none is chosen.
    std::function<int(TTntPopupMenu& menu, int x, int y)> PopupMenu;
};

// The hooks in force; set members to answer prompts, assign {} to restore the system's dialogs.
TUserPrompts& UserPrompts();

int UserMessageBoxA(HWND owner, const char* text, const char* caption, UINT flags);
int UserMessageBoxW(HWND owner, const wchar_t* text, const wchar_t* caption, UINT flags);

// The shell's folder browser (file-system folders only) below root (empty: the whole desktop
// namespace), titled with caption. True with directory set to the chosen folder.
bool WideSelectDirectory(const std::wstring& caption, const std::wstring& root, std::wstring& directory);
