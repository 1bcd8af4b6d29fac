// The install steps: folders, copies, registry values, shortcuts and the launch.
#include "setup/SetupSteps.h"

#include "mfc/AfxApp.h"
#include "setup/SetupSystem.h"

#include <objbase.h>
#include <shlobj.h>
#include <shobjidl.h>

#include <cstring>

namespace
{

// A window that does not answer its close message is given this long before the install goes on.
const UINT kCloseTimeoutMs = 10000;

bool PathExists(const char* path)
{
    return GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES;
}

void CreateFolderIfMissing(const char* path)
{
    if (path[0] && !PathExists(path))
        CreateDirectoryA(path, nullptr);
}

// Copies fromFolder\name to toFolder\name, overwriting. A folder left empty because its own path
// did not fit, a path that does not fit or a copy that fails is skipped.
void CopyPackageFile(const char* fromFolder, const char* toFolder, const char* name,
                     bool onlyWhenPresent = false)
{
    if (!fromFolder[0] || !toFolder[0])
        return;
    char from[MAX_PATH];
    char to[MAX_PATH];
    if (!ComposePath(from, fromFolder, name) || !ComposePath(to, toFolder, "\\", name))
        return;
    if (onlyWhenPresent && !PathExists(from))
        return;
    CopyFileA(from, to, FALSE);
}

void Warn(const char* text)
{
    AfxShowMessageBox(nullptr, text, "Fail", MB_OK | MB_ICONEXCLAMATION);
}

bool SetStringValue(HKEY key, const char* name, const char* data)
{
    return g_setupSystem.regSetValueEx(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(data),
                                       static_cast<DWORD>(strlen(data) + 1)) == ERROR_SUCCESS;
}

void WriteRunValue(const SetupInfo* info, const char* quotedProgramMin)
{
    HKEY key = OpenSetupRegistryKey("Run");
    if (!key)
        return;
    if (!SetStringValue(key, info->AppName, quotedProgramMin))
        Warn("Fail to write the Run registry key!");
    RegCloseKey(key);
}

void WriteUninstallEntry(const SetupInfo* info, const char* uninstallCommand)
{
    char entryPath[MAX_PATH];
    if (!ComposePath(entryPath, kSetupRegistryBase, "Uninstall\\", info->AppFolderName))
        return;
    HKEY key = nullptr;
    if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, entryPath, 0, nullptr, REG_OPTION_NON_VOLATILE,
                        KEY_WRITE | kSetupRegistryView, nullptr, &key, nullptr) != ERROR_SUCCESS)
        return;
    if (!SetStringValue(key, "UninstallString", uninstallCommand))
        Warn("Fail to write the UninstallString registry key!");
    else if (!SetStringValue(key, "DisplayName", info->AppName))
        Warn("Fail to write the DisplayName registry key!");
    else
    {
        SetStringValue(key, "Publisher", info->CompanyName);
        if (!SetStringValue(key, "DisplayVersion", info->Version))
            Warn("Fail to write the DisplayVersion registry key!");
    }
    RegCloseKey(key);
}

// Saves a shell link to linkFile (an ANSI path) that starts targetPath with arguments (or none).
// prepare runs after the target was accepted and before the save: it clears the way for the file.
template <typename Prepare> void SaveShellLink(const char* targetPath, const char* arguments, Prepare prepare)
{
    HRESULT init = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    IShellLinkA* link = nullptr;
    IPersistFile* file = nullptr;
    if (SUCCEEDED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA,
                                   reinterpret_cast<void**>(&link))) &&
        SUCCEEDED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file))) &&
        SUCCEEDED(link->SetPath(targetPath)))
    {
        if (arguments)
            link->SetArguments(arguments);
        char linkFile[MAX_PATH];
        WCHAR wideLinkFile[MAX_PATH];
        if (prepare(linkFile) && MultiByteToWideChar(CP_ACP, 0, linkFile, -1, wideLinkFile, MAX_PATH) > 0)
            file->Save(wideLinkFile, TRUE);
    }
    if (file)
        file->Release();
    if (link)
        link->Release();
    if (SUCCEEDED(init))
        CoUninitialize();
}

} // namespace

void CloseRunningProgram(const char* appName)
{
    if (!appName[0])
        return;
    HWND window = FindWindowA(nullptr, appName);
    if (!window)
        return;
    DWORD_PTR result = 0;
    SendMessageTimeoutA(window, WM_CLOSE, 0, 0, SMTO_NORMAL, kCloseTimeoutMs, &result);
    Sleep(1000);
}

void InstallFiles(const char* setupFolder, const SetupInfo* info)
{
    // Without an installation folder every path below would name the root of the current drive.
    if (!info->InstallDir[0])
        return;
    const char* installDir = info->InstallDir;
    // A folder whose path does not fit stays empty, and every step that needs it is skipped.
    char uninstallDir[MAX_PATH];
    char dataDir[MAX_PATH];
    char languageDir[MAX_PATH] = "";
    char packageDir[MAX_PATH];
    char packageDataDir[MAX_PATH] = "";
    char packageLanguageDir[MAX_PATH] = "";
    char programPath[MAX_PATH];
    ComposePath(uninstallDir, installDir, "\\Uninstall");
    if (ComposePath(dataDir, installDir, "\\BRKData"))
        ComposePath(languageDir, dataDir, "\\Language");
    if (ComposePath(packageDir, setupFolder, "Application\\") &&
        ComposePath(packageDataDir, packageDir, "BRKData\\"))
        ComposePath(packageLanguageDir, packageDataDir, "Language\\");
    ComposePath(programPath, installDir, "\\", info->AppFileName);

    // The folders. Language is made only inside a BRKData that this install created: an existing
    // data folder is left as the user has it.
    CreateFolderIfMissing(installDir);
    CreateFolderIfMissing(uninstallDir);
    if (dataDir[0] && !PathExists(dataDir))
    {
        CreateDirectoryA(dataDir, nullptr);
        if (PathExists(dataDir))
            CreateFolderIfMissing(languageDir);
    }

    // The copies: the setup program and its settings into Uninstall, then the data, the programs,
    // the data files that the package holds at its top, and the program of NT 6.x installs.
    CopyPackageFile(setupFolder, uninstallDir, kSetupProgramFile);
    CopyPackageFile(setupFolder, uninstallDir, kSetupIniFile);
    CopyPackageFile(setupFolder, installDir, kSetupIniFile);
    for (const char* name : kSetupLanguageLibraries)
        CopyPackageFile(setupFolder, uninstallDir, name);
    for (const char* name : kDataFiles)
        CopyPackageFile(packageDataDir, dataDir, name);
    for (const char* name : kLanguageFiles)
        CopyPackageFile(packageLanguageDir, languageDir, name);
    CopyPackageFile(packageDir, installDir, info->AppFileName);
    CopyPackageFile(packageDir, installDir, kMainProgramFile);
    for (const char* name : kDataFiles)
        CopyPackageFile(packageDir, installDir, name, true);
    for (const char* name : kLanguageFiles)
        CopyPackageFile(packageDir, installDir, name, true);
    if (g_bWinNT6)
        CopyPackageFile(packageDir, installDir, kTabletProgramFile);

    // The start-up value, written before NT 6.x only.
    char quotedProgramMin[MAX_PATH];
    if (!g_bWinNT6 && programPath[0] && ComposePath(quotedProgramMin, "\"", programPath, "\" min"))
        WriteRunValue(info, quotedProgramMin);

    // The uninstall entry; an empty folder name would write into the "Uninstall" key itself.
    char uninstallCommand[MAX_PATH];
    if (info->AppFolderName[0] && uninstallDir[0] &&
        ComposePath(uninstallCommand, "\"", uninstallDir, "\\", kSetupProgramFile, "\" delpkg"))
        WriteUninstallEntry(info, uninstallCommand);
}

void DoInstall(const char* setupFolder, const SetupInfo* info)
{
    CloseRunningProgram(info->AppName);
    InstallFiles(setupFolder, info);

    char programPath[MAX_PATH];
    char uninstallProgram[MAX_PATH];
    // The links need a folder to point into and a name to be found by.
    if (!info->InstallDir[0] || !info->AppName[0] ||
        !ComposePath(programPath, info->InstallDir, "\\", info->AppFileName) ||
        !ComposePath(uninstallProgram, info->InstallDir, "\\Uninstall\\", kSetupProgramFile))
        return;
    CreateDesktopShortcut(programPath, info->AppName);
    CreateProgramsShortcut(info->AppName, programPath, info->AppName, nullptr);
    CreateProgramsShortcut(info->AppName, uninstallProgram, "Uninstall", "delpkg");
}

void CreateDesktopShortcut(const char* targetPath, const char* linkName)
{
    SaveShellLink(targetPath, nullptr,
                  [&](char* linkFile)
                  {
                      char desktop[MAX_PATH];
                      if (!SHGetSpecialFolderPathA(nullptr, desktop, CSIDL_DESKTOPDIRECTORY, FALSE) ||
                          !ComposePath(linkFile, desktop, "\\", linkName, ".lnk"))
                          return false;
                      if (PathExists(linkFile))
                          DeleteDesktopShortcut(linkName);
                      return true;
                  });
}

void CreateProgramsShortcut(const char* folderName, const char* targetPath, const char* linkName,
                            const char* arguments)
{
    SaveShellLink(targetPath, arguments,
                  [&](char* linkFile)
                  {
                      char programs[MAX_PATH];
                      char folder[MAX_PATH];
                      if (!SHGetSpecialFolderPathA(nullptr, programs, CSIDL_COMMON_PROGRAMS, FALSE) ||
                          !ComposePath(folder, programs, "\\", folderName) ||
                          !ComposePath(linkFile, folder, "\\", linkName, ".lnk"))
                          return false;
                      if (!PathExists(folder))
                          CreateDirectoryA(folder, nullptr);
                      else if (PathExists(linkFile))
                          DeleteProgramsShortcut(folderName, linkName, FALSE);
                      return true;
                  });
}

void SilentInstall(const char* setupFolder)
{
    SetupInfo info;
    ReadSetupIni(setupFolder, &info);
    DoInstall(setupFolder, &info);
    if (info.LaunchInSilentMode == 1)
        LaunchApp(setupFolder, &info);
}

void LaunchApp(const char* setupFolder, const SetupInfo* given)
{
    SetupInfo info;
    if (given)
        info = *given;
    else
        ReadSetupIni(setupFolder, &info);
    char commandLine[MAX_PATH];
    if (!info.InstallDir[0] || !ComposePath(commandLine, "\"", info.InstallDir, "\\", info.AppFileName, "\""))
        return;
    HANDLE process = RunProgram(commandLine);
    if (process)
        CloseHandle(process);
}

HANDLE RunProgram(const char* commandLineIn)
{
    char commandLine[MAX_PATH];
    lstrcpynA(commandLine, commandLineIn, MAX_PATH); // CreateProcessA may write into its command line
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = SW_SHOW;
    PROCESS_INFORMATION process = {};
    if (!CreateProcessA(nullptr, commandLine, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        &process))
        return nullptr;
    CloseHandle(process.hThread);
    return process.hProcess;
}
