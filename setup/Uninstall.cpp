// The uninstall steps: what the install put in place, except what the user's own data and the
// running uninstall program need to keep.
#include "setup/SetupSteps.h"

#include <shlobj.h>

namespace
{

// A folder left empty because its own path did not fit, or a path that does not fit, is skipped.
void DeleteInFolder(const char* folder, const char* name)
{
    char path[MAX_PATH];
    if (folder[0] && ComposePath(path, folder, "\\", name))
        DeleteFileA(path);
}

void DeleteUninstallEntry(const SetupInfo* info)
{
    HKEY key = OpenSetupRegistryKey("Uninstall");
    if (!key)
        return;
    // The key was opened in the 32-bit view, the shipped program's own, where RegDeleteKey works
    // on every Windows (RegDeleteKeyEx, which names a view, came with Vista).
    RegDeleteKeyA(key, info->AppFolderName);
    RegCloseKey(key);
}

void DeleteStartWithWindowsValue()
{
    HKEY key = OpenSetupRegistryKey("Run");
    if (!key)
        return;
    RegDeleteValueA(key, "Zorvik_BRK");
    RegCloseKey(key);
}

} // namespace

void RemoveFiles(const SetupInfo* info)
{
    // Without an installation folder the names below would be looked for in the root of the
    // current drive. As in the install, a folder whose path does not fit stays empty and only the
    // deletions in it are skipped.
    if (info->InstallDir[0])
    {
        char dataDir[MAX_PATH];
        char languageDir[MAX_PATH] = "";
        if (ComposePath(dataDir, info->InstallDir, "\\BRKData"))
            ComposePath(languageDir, dataDir, "\\Language");
        DeleteInFolder(info->InstallDir, info->AppFileName);
        DeleteInFolder(info->InstallDir, kMainProgramFile);
        DeleteInFolder(info->InstallDir, kSetupIniFile);
        for (const char* name : kDataFiles)
            DeleteInFolder(dataDir, name);
        for (const char* name : kLanguageFiles)
            DeleteInFolder(languageDir, name);
    }

    // An empty name would delete the "Uninstall" key itself.
    if (info->AppFolderName[0])
        DeleteUninstallEntry(info);
    DeleteStartWithWindowsValue();
}

void DoUninstall(const SetupInfo* info)
{
    CloseRunningProgram(info->AppName);
    RemoveFiles(info);
    // Links without a name would be looked for in the Programs folder itself.
    if (!info->AppName[0])
        return;
    DeleteDesktopShortcut(info->AppName);
    DeleteProgramsShortcut(info->AppName, info->AppName, FALSE);
    DeleteProgramsShortcut(info->AppName, "Uninstall", TRUE);
}

void DeleteDesktopShortcut(const char* linkName)
{
    char desktop[MAX_PATH];
    char linkFile[MAX_PATH];
    if (SHGetSpecialFolderPathA(nullptr, desktop, CSIDL_DESKTOPDIRECTORY, FALSE) &&
        ComposePath(linkFile, desktop, "\\", linkName, ".lnk"))
        DeleteFileA(linkFile);
}

void DeleteProgramsShortcut(const char* folderName, const char* linkName, BOOL removeFolder)
{
    char programs[MAX_PATH];
    char folder[MAX_PATH];
    char linkFile[MAX_PATH];
    if (!SHGetSpecialFolderPathA(nullptr, programs, CSIDL_COMMON_PROGRAMS, FALSE) ||
        !ComposePath(folder, programs, "\\", folderName) ||
        !ComposePath(linkFile, folder, "\\", linkName, ".lnk"))
        return;
    DeleteFileA(linkFile);
    if (removeFolder)
        RemoveDirectoryA(folder);
}
