// The install and uninstall steps. Plain functions over 260-byte 8-bit buffers; they report
// nothing to their callers, and show a box only when a registry value cannot be written.
#pragma once

#include "setup/SetupInfo.h"

// Install: close the running program, files and registry, shortcuts.
void DoInstall(const char* setupFolder, const SetupInfo* info);
void InstallFiles(const char* setupFolder, const SetupInfo* info);
void CreateDesktopShortcut(const char* targetPath, const char* linkName);
void CreateProgramsShortcut(const char* folderName, const char* targetPath, const char* linkName,
                            const char* arguments);
void SilentInstall(const char* setupFolder);
void LaunchApp(const char* setupFolder, const SetupInfo* info);
HANDLE RunProgram(const char* commandLine);

// Uninstall: close the running program, files and registry, shortcuts.
void DoUninstall(const SetupInfo* info);
void RemoveFiles(const SetupInfo* info);
void DeleteDesktopShortcut(const char* linkName);
void DeleteProgramsShortcut(const char* folderName, const char* linkName, BOOL removeFolder);

// Shared by both: sends WM_CLOSE to the top-level window titled appName, then waits a second.
void CloseRunningProgram(const char* appName);
