// The setup program's settings file "setup.ini", the record read from it, the installation folder,
// and the fixed file tables of the package.
#pragma once

#include <windows.h>

// The settings of one install or uninstall. Every text holds at most MAX_PATH - 1 characters.
struct SetupInfo
{
    char InstallDir[MAX_PATH]; // installation folder, no trailing backslash; empty when unknown
    char AppFileName[MAX_PATH];
    char AppName[MAX_PATH];
    char CompanyName[MAX_PATH];
    char AppFolderName[MAX_PATH];
    char Version[MAX_PATH];
    int LaunchInSilentMode; // start the program after a silent install: 1 or 0
};

#ifndef _WIN64
static_assert(sizeof(SetupInfo) == 6 * 260 + 4, "SetupInfo is six 260-byte texts and one 32-bit flag");
#endif

// The main program, installed whatever "APPFileName" names.
extern const char kMainProgramFile[];
// The package's program for NT 6.x installs that nothing starts.
extern const char kTabletProgramFile[];
// The setup program and its settings file, copied by these fixed names.
extern const char kSetupProgramFile[];
extern const char kSetupIniFile[];

extern const char* const kSetupLanguageLibraries[4];
extern const char* const kDataFiles[2];
extern const char* const kLanguageFiles[6];

// Concatenates the parts into out (MAX_PATH bytes). False, with out emptied, when the result would
// not fit: a path that does not fit is refused, never cut.
bool ComposePath(char* out, const char* a, const char* b = "", const char* c = "", const char* d = "",
                 const char* e = "");

// The folder part of path with its trailing backslash; empty when path holds no backslash.
void GetFolderOfPath(const char* path, char* folder);

// Fills info from "setup.ini" in setupFolder (defaults for what is missing) and computes InstallDir.
void ReadSetupIni(const char* setupFolder, SetupInfo* info);

// The key below HKEY_LOCAL_MACHINE that holds "Run" and "Uninstall", with its trailing backslash.
// Opened in the 32-bit view (kSetupRegistryView) so that on 64-bit Windows it lies below Wow6432Node.
extern const char kSetupRegistryBase[];
extern const REGSAM kSetupRegistryView;

// The key kSetupRegistryBase + subKey, opened for writing in that view; nullptr when its path does
// not fit or it cannot be opened. The caller closes it.
HKEY OpenSetupRegistryKey(const char* subKey);
