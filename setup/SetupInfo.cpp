/*
 * Reads setup.ini into a SetupInfo, using a default for each missing value, and builds the
 * installation folder from the parent of the Windows folder plus the 32- or 64-bit Program Files
 * name. ComposePath builds every path and refuses, rather than cuts, one that would not fit;
 * callers treat its empty result as missing. OpenSetupRegistryKey opens an existing key below
 * kSetupRegistryBase in the 32-bit registry view.
 */
#include "setup/SetupInfo.h"

#include "setup/SetupSystem.h"

#include <cstring>

const char kMainProgramFile[] = "QX_Brisko.exe";
const char kTabletProgramFile[] = "Tamblet.exe";
const char kSetupProgramFile[] = "setup.exe";
const char kSetupIniFile[] = "setup.ini";

const char* const kSetupLanguageLibraries[4] = {"setupENU.dll", "setupCHT.dll", "setupCHS.dll",
                                                "setupJPN.dll"};
const char* const kDataFiles[2] = {"qconfig.inis", "Setting.txt"};
const char* const kLanguageFiles[6] = {"Chinese_BIG5.ini", "Chinese_GB.ini", "English.ini",
                                       "German.ini",       "Japenese.ini",   "Russian.ini"};

const char kSetupRegistryBase[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\";
const REGSAM kSetupRegistryView = KEY_WOW64_32KEY;

HKEY OpenSetupRegistryKey(const char* subKey)
{
    char keyPath[MAX_PATH];
    if (!ComposePath(keyPath, kSetupRegistryBase, subKey))
        return nullptr;
    HKEY key = nullptr;
    // Opens an existing key only and never creates one; any failure answers nullptr.
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, keyPath, 0, KEY_WRITE | kSetupRegistryView, &key) != ERROR_SUCCESS)
        return nullptr;
    return key;
}

namespace
{

const char kCustomizedSection[] = "Customized_Setting";
const char kStartupSection[] = "Startup";

// One text value of the settings file, copied into field only when the answer is not empty.
void ReadText(const char* iniPath, const char* section, const char* key, const char* defaultText, char* field)
{
    char value[MAX_PATH] = "";
    // An empty path means ComposePath refused it; the default is then used without reading any
    // file.
    if (iniPath[0])
        GetPrivateProfileStringA(section, key, defaultText, value, MAX_PATH, iniPath);
    else
        lstrcpynA(value, defaultText, MAX_PATH);
    // An empty answer, such as a key with no value, leaves field as it was, which ReadSetupIni has
    // zeroed.
    if (value[0])
        lstrcpynA(field, value, MAX_PATH);
}

} // namespace

bool ComposePath(char* out, const char* a, const char* b, const char* c, const char* d, const char* e)
{
    const char* parts[] = {a, b, c, d, e};
    size_t length = 0;
    for (const char* part : parts)
        length += strlen(part);
    // Emptied first, so the strcat calls start from an empty string and a refusal leaves out
    // empty.
    out[0] = '\0';
    if (length >= MAX_PATH)
        return false;
    for (const char* part : parts)
        strcat(out, part);
    return true;
}

void GetFolderOfPath(const char* path, char* folder)
{
    char copy[MAX_PATH];
    lstrcpynA(copy, path, MAX_PATH);
    // Walk by characters: in the Japanese and Chinese ANSI code pages a backslash byte can be the
    // second byte of a double-byte character.
    char* lastBackslash = nullptr;
    for (char* p = copy; *p; p = CharNextA(p))
        if (*p == '\\')
            lastBackslash = p;
    // Cutting after the backslash keeps it: "C:\Windows" gives "C:\".
    if (lastBackslash)
        lastBackslash[1] = '\0';
    else
        copy[0] = '\0';
    lstrcpynA(folder, copy, MAX_PATH);
}

void ReadSetupIni(const char* setupFolder, SetupInfo* info)
{
    char iniPath[MAX_PATH];
    ComposePath(iniPath, setupFolder, kSetupIniFile); // too long: treated as a missing file

    // Zeroing first gives every text an empty value and sets LaunchInSilentMode to 0.
    memset(info, 0, sizeof *info);

    ReadText(iniPath, kCustomizedSection, "APPFolderName", "QX_BRK", info->AppFolderName);
    if (info->AppFolderName[0])
    {
        char windowsFolder[MAX_PATH] = "";
        char parent[MAX_PATH] = "";
        UINT length = GetWindowsDirectoryA(windowsFolder, MAX_PATH);
        // GetWindowsDirectoryA answers 0 on failure, and MAX_PATH or more when the folder does not
        // fit the buffer; both cases leave parent empty.
        if (length > 0 && length < MAX_PATH)
            GetFolderOfPath(windowsFolder, parent);
        // No parent folder, or a folder that does not fit: InstallDir stays empty and no step
        // touches the file system for it.
        if (parent[0])
            ComposePath(info->InstallDir, parent, g_bWow64 ? "Program Files (x86)" : "Program Files", "\\",
                        info->AppFolderName);
    }

    ReadText(iniPath, kCustomizedSection, "APPFileName", kMainProgramFile, info->AppFileName);
    ReadText(iniPath, kStartupSection, "AppName", "Zorvik Brisko", info->AppName);
    ReadText(iniPath, kStartupSection, "CompanyName", "Zorvik Technology Corp.", info->CompanyName);
    ReadText(iniPath, kStartupSection, "Version", "1.00.00", info->Version);

    UINT launch =
        iniPath[0] ? GetPrivateProfileIntA(kCustomizedSection, "LaunchAPInSilentMode", 0, iniPath) : 0;
    // Any nonzero number counts: 5 in the file gives 1.
    info->LaunchInSilentMode = launch != 0 ? 1 : 0;
}
