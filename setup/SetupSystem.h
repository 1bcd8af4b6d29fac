// Process-wide values of the setup program and its probes of the operating system.
#pragma once

#include <windows.h>

// Written once at start-up, before any worker thread exists; only read afterwards.
extern BOOL g_bWow64;      // a 32-bit program on 64-bit Windows
extern BOOL g_bWinNT6;     // NT platform, major version 6
extern HMODULE g_hLangDll; // the wizard's language library (resource-only)
extern BOOL g_bLaunchApp;  // start the installed program after the wizard

// Answers 1 when the program runs as the 32-bit program on 64-bit Windows, else 0.
BOOL IsWow64();
// Answers 1 exactly when the system is of the NT platform with major version 6.
BOOL IsWinNT6();
// Marks the program's path (lower case) in the compatibility assistant's list of the current user.
void MarkCompatAssistantPersisted(const char* valueName);

// The system calls that tests make fail or answer. Everything else is called directly; message
// boxes go through AfxShowMessageBox, which tests answer.
struct SetupSystemCalls
{
    LONG(WINAPI* regSetValueEx)(HKEY, LPCSTR, DWORD, DWORD, const BYTE*, DWORD);
    // Finds the functions that not every Windows has (GetProcAddress).
    FARPROC(WINAPI* getProcAddress)(HMODULE, LPCSTR);
    // Loads the language libraries (LoadLibraryExA).
    HMODULE(WINAPI* loadLibraryEx)(LPCSTR, HANDLE, DWORD);
};
extern SetupSystemCalls g_setupSystem;

// A function of kernel32 looked up by name at run time; nullptr where this Windows lacks it.
template <typename Function> Function KernelFunction(const char* name)
{
    HMODULE kernel = GetModuleHandleA("kernel32.dll");
    return kernel ? reinterpret_cast<Function>(
                        reinterpret_cast<void*>(g_setupSystem.getProcAddress(kernel, name)))
                  : nullptr;
}
