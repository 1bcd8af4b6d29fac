/*
 * Holds the program-wide flags and the table of system calls that tests can replace, and probes
 * Windows for WOW64 and for NT version 6.
 */
#include "setup/SetupSystem.h"

BOOL g_bWow64 = 0;
BOOL g_bWinNT6 = 0;
HMODULE g_hLangDll = nullptr;
BOOL g_bLaunchApp = 0;

// Starts with the real functions; a test swaps an entry to make that call fail or answer
// differently.
SetupSystemCalls g_setupSystem = {RegSetValueExA, GetProcAddress, LoadLibraryExA};

BOOL IsWow64()
{
    typedef BOOL(WINAPI * IsWow64ProcessFn)(HANDLE, PBOOL);
    IsWow64ProcessFn isWow64Process = KernelFunction<IsWow64ProcessFn>("IsWow64Process");
    BOOL wow64 = FALSE;
    // A Windows without IsWow64Process, or a call that fails, counts as not WOW64.
    if (!isWow64Process || !isWow64Process(GetCurrentProcess(), &wow64))
        return 0;
#ifdef _WIN64
    // A 64-bit process is never under WOW64: this build stands in for the 32-bit program on 64-bit
    // Windows, the only Windows it runs on.
    wow64 = TRUE;
#endif
    return wow64 ? 1 : 0;
}

BOOL IsWinNT6()
{
    OSVERSIONINFOA version = {};
    version.dwOSVersionInfoSize = sizeof version;
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    if (!GetVersionExA(&version))
        return 0;
#pragma GCC diagnostic pop
    // Any other major version, such as 5 or 10, answers 0.
    return version.dwPlatformId == VER_PLATFORM_WIN32_NT && version.dwMajorVersion == 6 ? 1 : 0;
}

void MarkCompatAssistantPersisted(const char* valueName)
{
    HKEY key = nullptr;
    // The key is created when missing; if that fails, nothing is marked.
    if (RegCreateKeyExA(HKEY_CURRENT_USER,
                        "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\AppCompatFlags\\Compatibility "
                        "Assistant\\Persisted",
                        0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE, nullptr, &key,
                        nullptr) != ERROR_SUCCESS)
        return;
    DWORD one = 1;
    RegSetValueExA(key, valueName, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&one), sizeof one);
    RegCloseKey(key);
}
