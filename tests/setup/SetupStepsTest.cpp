// The install and uninstall steps on real files in temporary folders and real registry keys of the
// test's Wine prefix.
#include "mfc/AfxApp.h"
#include "setup/SetupInfo.h"
#include "setup/SetupSteps.h"
#include "setup/SetupSystem.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <shlobj.h>

#include <string>
#include <vector>

using testsupport::FileExists;
using testsupport::Narrow;
using testsupport::ReadBytes;
using testsupport::TempDir;
using testsupport::Widen;
using testsupport::WriteBytes;

namespace
{

// Answers the setup's warning boxes and records their texts; can make chosen registry writes fail.
struct SystemCallsRecorder
{
    // These lists are static because the hooks are plain function pointers that carry no state;
    // SetUp clears both for each test.
    static std::vector<std::string> boxes;
    static std::vector<std::string> failingValues;
    // Checks that each warning has no owner, the title Fail and OK with an exclamation icon; it
    // records the text and answers OK.
    static int AnswerBox(HWND owner, const char* text, const char* title, UINT type)
    {
        EXPECT_EQ(owner, nullptr);
        EXPECT_STREQ(title, "Fail");
        EXPECT_EQ(type, static_cast<UINT>(MB_OK | MB_ICONEXCLAMATION));
        boxes.push_back(text);
        return IDOK;
    }
    // Fails with ERROR_ACCESS_DENIED for a listed value name without writing anything, so that
    // value stays absent. Every other write goes to the real RegSetValueExA.
    static LONG WINAPI SetValue(HKEY key, LPCSTR name, DWORD reserved, DWORD type, const BYTE* data,
                                DWORD size)
    {
        for (const std::string& failing : failingValues)
            if (failing == name)
                return ERROR_ACCESS_DENIED;
        return RegSetValueExA(key, name, reserved, type, data, size);
    }
};
std::vector<std::string> SystemCallsRecorder::boxes;
std::vector<std::string> SystemCallsRecorder::failingValues;

std::string PathOf(const TempDir& dir)
{
    return Narrow(dir.Path());
}

bool Exists(const std::string& path)
{
    return FileExists(Widen(path));
}

void Write(const std::string& path, const std::string& bytes)
{
    ASSERT_TRUE(WriteBytes(Widen(path), bytes)) << path;
}

std::string Read(const std::string& path)
{
    return ReadBytes(Widen(path));
}

const char kUninstallKey[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall";
const char kRunKey[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run";

// A registry value of the 32-bit view under HKEY_LOCAL_MACHINE; found tells whether it exists.
std::string ReadValue(const std::string& keyPath, const char* name, bool* found = nullptr)
{
    // The buffer is zeroed and the size offered leaves out its last byte, so a value stored
    // without a terminating zero still reads as a string. Data of any type but REG_SZ counts as
    // not found, and a missing key or value gives an empty string with found false.
    char data[1024] = "";
    DWORD size = sizeof data - 1;
    DWORD type = 0;
    HKEY key = nullptr;
    LONG result = RegOpenKeyExA(HKEY_LOCAL_MACHINE, keyPath.c_str(), 0, KEY_READ | KEY_WOW64_32KEY, &key);
    if (result == ERROR_SUCCESS)
    {
        result = RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(data), &size);
        RegCloseKey(key);
        if (result == ERROR_SUCCESS && type != REG_SZ)
            result = ERROR_INVALID_DATA;
    }
    if (found)
        *found = result == ERROR_SUCCESS;
    return result == ERROR_SUCCESS ? data : "";
}

// A key under HKEY_LOCAL_MACHINE, in the 32-bit view unless another is named.
bool KeyExists(const std::string& keyPath, REGSAM view = KEY_WOW64_32KEY)
{
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, keyPath.c_str(), 0, KEY_READ | view, &key) != ERROR_SUCCESS)
        return false;
    RegCloseKey(key);
    return true;
}

void DeleteKey(const std::string& keyPath, REGSAM view = KEY_WOW64_32KEY)
{
    // Errors are ignored, and a key that still has subkeys is not deleted, since RegDeleteKeyEx
    // removes only leaf keys.
    RegDeleteKeyExA(HKEY_LOCAL_MACHINE, keyPath.c_str(), view, 0);
}

std::string SpecialFolder(int csidl)
{
    char path[MAX_PATH] = "";
    // The folder is not created, and the result stays empty when the call fails.
    SHGetSpecialFolderPathA(nullptr, path, csidl, FALSE);
    return path;
}

// The target and the arguments of a link file, read back through the shell; empty when it does not load.
std::string LinkCommand(const std::string& linkFile)
{
    std::string command;
    // Works like the linkreader program, starting and stopping COM around each call. A link
    // without arguments reads back ending in "|", and an empty result means the file is missing or
    // is no link.
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    IShellLinkA* link = nullptr;
    IPersistFile* file = nullptr;
    if (SUCCEEDED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA,
                                   reinterpret_cast<void**>(&link))) &&
        SUCCEEDED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file))) &&
        SUCCEEDED(file->Load(Widen(linkFile).c_str(), STGM_READ)))
    {
        char target[MAX_PATH] = "";
        char arguments[MAX_PATH] = "";
        link->GetPath(target, MAX_PATH, nullptr, 0);
        link->GetArguments(arguments, MAX_PATH);
        command = std::string(target) + "|" + arguments;
    }
    if (file)
        file->Release();
    if (link)
        link->Release();
    CoUninitialize();
    return command;
}

std::string ListFolder(const std::string& folder)
{
    // Every entry, including "." and "..", is listed space-separated; the list serves only failure
    // messages.
    std::string names;
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((folder + "\\*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return names;
    do
        names += std::string(found.cFileName) + " ";
    while (FindNextFileA(search, &found));
    FindClose(search);
    return names;
}

SetupInfo MakeInfo(const std::string& installDir, const std::string& entryName)
{
    // The structure is zeroed first, so fields not set here are empty and LaunchInSilentMode is 0.
    // The per-test entry name becomes the folder name and part of the application name, so one
    // test's registry entry, links and Run value do not meet another's.
    SetupInfo info = {};
    lstrcpynA(info.InstallDir, installDir.c_str(), MAX_PATH);
    lstrcpyA(info.AppFileName, "QX_BRKTray.exe");
    lstrcpynA(info.AppName, ("Brisko test " + entryName).c_str(), MAX_PATH);
    lstrcpyA(info.CompanyName, "Zorvik Technology Corp.");
    lstrcpynA(info.AppFolderName, entryName.c_str(), MAX_PATH);
    lstrcpyA(info.Version, "2.01.07");
    return info;
}

class SetupStepsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        saved_ = g_setupSystem;
        AfxSetMessageBoxHook(SystemCallsRecorder::AnswerBox);
        g_setupSystem.regSetValueEx = SystemCallsRecorder::SetValue;
        SystemCallsRecorder::boxes.clear();
        SystemCallsRecorder::failingValues.clear();
        // Both probes are set as on a 64-bit NT6 system, so each test starts from the (x86)
        // program folder and the NT6 path unless it changes them.
        g_bWow64 = 1;
        g_bWinNT6 = 1;
        // Unique on the machine: the desktop folder of the test prefix is the Linux user's home, which
        // test runs of other build trees share, and Wine's process ids repeat across prefixes.
        GUID unique = {};
        CoCreateGuid(&unique);
        char token[16];
        // Data1 of a fresh GUID gives eight hex digits, which fit the 16-byte buffer with the
        // terminator.
        wsprintfA(token, "%08lX", unique.Data1);
        entry_ = std::string("BriskoTest") + token + "_" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name();
        // PathOf ends in a backslash, so the installation folder becomes the target folder
        // followed by Installed.
        installDir_ = PathOf(target_) + "Installed";
        BuildPackage();
    }
    void TearDown() override
    {
        // Deletes the 32-bit uninstall entry even when the test stopped early; a missing key is
        // ignored.
        DeleteKey(std::string(kUninstallKey) + "\\" + entry_);
        g_setupSystem = saved_;
        AfxSetMessageBoxHook(nullptr);
    }

    // setup.exe, its settings and libraries (a Korean one among them), and Application with the
    // programs, the data folder and its language files.
    void BuildPackage()
    {
        // Each file's content names its source, so a read-back shows which file was copied where.
        // setupKOR.dll and Other.exe are packaged so that tests can see they are left out.
        std::string pkg = PathOf(package_);
        for (const char* name : {"setup.exe", "setup.ini", "setupENU.dll", "setupCHT.dll", "setupCHS.dll",
                                 "setupJPN.dll", "setupKOR.dll"})
            Write(pkg + name, std::string("package ") + name);
        for (const char* name : {"QX_Brisko.exe", "QX_BRKTray.exe", "Tamblet.exe", "Other.exe"})
            Write(pkg + "Application\\" + name, std::string("program ") + name);
        for (const char* name : kDataFiles)
            Write(pkg + "Application\\BRKData\\" + name, std::string("data ") + name);
        for (const char* name : kLanguageFiles)
            Write(pkg + "Application\\BRKData\\Language\\" + name, std::string("language ") + name);
    }

    TempDir package_{L"pkg"};
    TempDir target_{L"target"};
    std::string entry_;
    std::string installDir_;
    SetupSystemCalls saved_;
};

} // namespace

TEST(ComposePathTest, RefusesWhatDoesNotFit)
{
    char out[MAX_PATH];
    std::string a(200, 'a');
    std::string b(59, 'b');
    // 200 plus 59 is 259 characters, which with the terminator fills MAX_PATH exactly; one more
    // character is rejected and out is left empty.
    EXPECT_TRUE(ComposePath(out, a.c_str(), b.c_str()));
    EXPECT_EQ(std::string(out), a + b) << "259 characters fit";
    EXPECT_FALSE(ComposePath(out, a.c_str(), b.c_str(), "c"));
    EXPECT_STREQ(out, "") << "260 characters are refused, not cut";
}

TEST(GetFolderOfPathTest, KeepsTheLastBackslash)
{
    struct Case
    {
        const char* path;
        const char* folder;
    } cases[] = {
        {"C:\\pkg\\setup.exe", "C:\\pkg\\"},
        {"C:\\Windows", "C:\\"},
        {"C:\\", "C:\\"},
        {"setup.exe", ""},
        {"", ""},
        {"\\\\server\\share\\a\\", "\\\\server\\share\\a\\"},
    };
    for (const Case& c : cases)
    {
        // Prefilled with garbage so each case checks that the output is written, and emptied when
        // the path has no backslash.
        char folder[MAX_PATH] = "garbage";
        GetFolderOfPath(c.path, folder);
        EXPECT_STREQ(folder, c.folder) << "path " << c.path;
    }
}

TEST_F(SetupStepsTest, ReadSetupIniDefaultsWithAndWithoutWow64)
{
    struct Case
    {
        BOOL wow64;
        const char* installDir;
    } cases[] = {{1, "C:\\Program Files (x86)\\QX_BRK"}, {0, "C:\\Program Files\\QX_BRK"}};
    for (const Case& c : cases)
    {
        g_bWow64 = c.wow64;
        SetupInfo info;
        // The structure is filled with 0x55 so that any field ReadSetupIni leaves unset would
        // show. target_ holds no setup.ini, so every field comes from the defaults, and g_bWow64
        // alone picks the program folder.
        memset(&info, 0x55, sizeof info);
        ReadSetupIni(PathOf(target_).c_str(), &info); // no setup.ini there
        EXPECT_STREQ(info.InstallDir, c.installDir) << "wow64 " << c.wow64;
        EXPECT_STREQ(info.AppFolderName, "QX_BRK");
        EXPECT_STREQ(info.AppFileName, "QX_Brisko.exe");
        EXPECT_STREQ(info.AppName, "Zorvik Brisko");
        EXPECT_STREQ(info.CompanyName, "Zorvik Technology Corp.");
        EXPECT_STREQ(info.Version, "1.00.00");
        EXPECT_EQ(info.LaunchInSilentMode, 0);
    }
}

TEST_F(SetupStepsTest, ReadSetupIniValues)
{
    struct Case
    {
        const char* name;
        const char* ini;
        const char* installDir;
        const char* appFolderName;
        const char* appName;
        int launch;
    };
    static const std::string longFolderIni =
        "[Customized_Setting]\r\nAPPFolderName=" + std::string(250, 'f') + "\r\n";
    // LaunchAPInSilentMode=2 reads as 1, and an empty AppName stays empty instead of taking the
    // default. An empty folder name, or one of 250 characters that is too long behind the program
    // folder, leaves InstallDir empty; for the long one the folder name is not checked.
    const Case cases[] = {
        {"all set",
         "[Customized_Setting]\r\nAPPFolderName=MyBRK\r\nAPPFileName=QX_BRKTray.exe\r\nLaunchAPInSilentMode="
         "2\r\n"
         "[Startup]\r\nAppName=My Brisko\r\nCompanyName=Me\r\nVersion=3.1\r\n",
         "C:\\Program Files (x86)\\MyBRK", "MyBRK", "My Brisko", 1},
        {"launch 0", "[Customized_Setting]\r\nLaunchAPInSilentMode=0\r\n", "C:\\Program Files (x86)\\QX_BRK",
         "QX_BRK", "Zorvik Brisko", 0},
        {"empty AppName", "[Startup]\r\nAppName=\r\n", "C:\\Program Files (x86)\\QX_BRK", "QX_BRK", "", 0},
        {"empty folder name", "[Customized_Setting]\r\nAPPFolderName=\r\n", "", "", "Zorvik Brisko", 0},
        {"folder name too long for the installation folder", longFolderIni.c_str(), "", nullptr,
         "Zorvik Brisko", 0},
    };
    for (const Case& c : cases)
    {
        // setup.ini is rewritten each case, so every case reads only its own settings.
        Write(PathOf(package_) + "setup.ini", c.ini);
        SetupInfo info;
        ReadSetupIni(PathOf(package_).c_str(), &info);
        EXPECT_STREQ(info.InstallDir, c.installDir) << c.name;
        if (c.appFolderName)
        {
            EXPECT_STREQ(info.AppFolderName, c.appFolderName) << c.name;
        }
        EXPECT_STREQ(info.AppName, c.appName) << c.name;
        EXPECT_EQ(info.LaunchInSilentMode, c.launch) << c.name;
    }
}

TEST_F(SetupStepsTest, InstallFilesLaysOutThePackage)
{
    SetupInfo info = MakeInfo(installDir_, entry_);
    InstallFiles(PathOf(package_).c_str(), &info);

    std::string dir = installDir_ + "\\";
    // Only three programs are copied, not Other.exe. Uninstall gets setup.exe, setup.ini and four
    // of the five libraries, and the data files go under BRKData rather than the top folder.
    struct Expect
    {
        const char* path;
        const char* content; // nullptr: must be absent
    } expected[] = {
        {"QX_BRKTray.exe", "program QX_BRKTray.exe"},
        {"QX_Brisko.exe", "program QX_Brisko.exe"},
        {"Tamblet.exe", "program Tamblet.exe"},
        {"Other.exe", nullptr},
        {"setup.ini", "package setup.ini"},
        {"Uninstall\\setup.exe", "package setup.exe"},
        {"Uninstall\\setup.ini", "package setup.ini"},
        {"Uninstall\\setupENU.dll", "package setupENU.dll"},
        {"Uninstall\\setupCHT.dll", "package setupCHT.dll"},
        {"Uninstall\\setupCHS.dll", "package setupCHS.dll"},
        {"Uninstall\\setupJPN.dll", "package setupJPN.dll"},
        {"Uninstall\\setupKOR.dll", nullptr},
        {"BRKData\\qconfig.inis", "data qconfig.inis"},
        {"BRKData\\Setting.txt", "data Setting.txt"},
        {"BRKData\\Language\\English.ini", "language English.ini"},
        {"BRKData\\Language\\Japenese.ini", "language Japenese.ini"},
        {"qconfig.inis", nullptr}, // the package holds none directly in Application
    };
    for (const Expect& e : expected)
    {
        if (e.content)
            EXPECT_EQ(Read(dir + e.path), e.content) << e.path;
        else
            EXPECT_FALSE(Exists(dir + e.path)) << e.path;
    }

    std::string entry = std::string(kUninstallKey) + "\\" + entry_;
    // The uninstall command is the quoted copy of setup.exe in Uninstall, followed by the delpkg
    // word that CommandLineTest maps to m_bDelPkg.
    EXPECT_EQ(ReadValue(entry, "UninstallString"), "\"" + dir + "Uninstall\\setup.exe\" delpkg");
    EXPECT_EQ(ReadValue(entry, "DisplayName"), info.AppName);
    EXPECT_EQ(ReadValue(entry, "Publisher"), "Zorvik Technology Corp.");
    EXPECT_EQ(ReadValue(entry, "DisplayVersion"), "2.01.07");
    EXPECT_TRUE(SystemCallsRecorder::boxes.empty());
}

TEST_F(SetupStepsTest, InstallFilesCopiesTopLevelDataOnlyWhenPackaged)
{
    // Files lying directly in Application are copied to the top of the installation folder, here
    // Setting.txt and German.ini. qconfig.inis and English.ini exist only under BRKData and stay
    // out of the top.
    std::string app = PathOf(package_) + "Application\\";
    Write(app + "Setting.txt", "top setting");
    Write(app + "German.ini", "top german");
    SetupInfo info = MakeInfo(installDir_, entry_);
    InstallFiles(PathOf(package_).c_str(), &info);
    EXPECT_EQ(Read(installDir_ + "\\Setting.txt"), "top setting");
    EXPECT_EQ(Read(installDir_ + "\\German.ini"), "top german");
    EXPECT_FALSE(Exists(installDir_ + "\\qconfig.inis"));
    EXPECT_FALSE(Exists(installDir_ + "\\English.ini"));
}

TEST_F(SetupStepsTest, InstallFilesKeepsAnExistingDataFolderAsItIs)
{
    // BRKData exists before the install: its data files are still copied, but no Language folder
    // is created inside it.
    ASSERT_TRUE(testsupport::MakeFolders(Widen(installDir_ + "\\BRKData")));
    SetupInfo info = MakeInfo(installDir_, entry_);
    InstallFiles(PathOf(package_).c_str(), &info);
    EXPECT_EQ(Read(installDir_ + "\\BRKData\\Setting.txt"), "data Setting.txt");
    EXPECT_FALSE(Exists(installDir_ + "\\BRKData\\Language")) << "no Language folder in an existing BRKData";
}

TEST_F(SetupStepsTest, InstallFilesBeforeNT6WritesTheRunValueAndNoTamblet)
{
    // Before NT6 the tray program is started through a Run value, and Tamblet.exe is not copied.
    g_bWinNT6 = 0;
    HKEY run = nullptr;
    // Makes sure the Run key exists in the 32-bit view before the install writes its value there.
    ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, kRunKey, 0, nullptr, 0, KEY_WRITE | KEY_WOW64_32KEY,
                              nullptr, &run, nullptr),
              ERROR_SUCCESS);
    RegCloseKey(run);
    SetupInfo info = MakeInfo(installDir_, entry_);
    InstallFiles(PathOf(package_).c_str(), &info);
    EXPECT_EQ(ReadValue(kRunKey, info.AppName), "\"" + installDir_ + "\\QX_BRKTray.exe\" min");
    EXPECT_FALSE(Exists(installDir_ + "\\Tamblet.exe"));

    // The uninstall leaves this value; it removes only the main program's own one.
    ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, kRunKey, 0, KEY_WRITE | KEY_WOW64_32KEY, &run),
              ERROR_SUCCESS);
    // A value named Zorvik_BRK stands for the main program's own Run entry, which RemoveFiles
    // deletes while leaving the install's.
    RegSetValueExA(run, "Zorvik_BRK", 0, REG_SZ, reinterpret_cast<const BYTE*>("x"), 2);
    RegCloseKey(run);
    RemoveFiles(&info);
    bool found = false;
    ReadValue(kRunKey, info.AppName, &found);
    EXPECT_TRUE(found) << "the install's Run value stays";
    ReadValue(kRunKey, "Zorvik_BRK", &found);
    EXPECT_FALSE(found) << "Zorvik_BRK is removed";

    // With the Run write failing, exactly one box names the Run key. The Run value left by the
    // first install is then deleted by hand.
    SystemCallsRecorder::failingValues = {info.AppName};
    InstallFiles(PathOf(package_).c_str(), &info);
    EXPECT_EQ(SystemCallsRecorder::boxes, std::vector<std::string>{"Fail to write the Run registry key!"});
    ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, kRunKey, 0, KEY_WRITE | KEY_WOW64_32KEY, &run),
              ERROR_SUCCESS);
    RegDeleteValueA(run, info.AppName);
    RegCloseKey(run);
}

TEST_F(SetupStepsTest, UninstallEntryStopsAtTheFirstFailedValue)
{
    // A failed UninstallString, DisplayName or DisplayVersion shows a box and stops the values
    // after it. A failed Publisher shows nothing, and DisplayVersion is still written.
    struct Case
    {
        const char* failing;
        std::vector<std::string> boxes;
        std::vector<const char*> written;
    } cases[] = {
        {"UninstallString", {"Fail to write the UninstallString registry key!"}, {}},
        {"DisplayName", {"Fail to write the DisplayName registry key!"}, {"UninstallString"}},
        {"Publisher", {}, {"UninstallString", "DisplayName", "DisplayVersion"}},
        {"DisplayVersion",
         {"Fail to write the DisplayVersion registry key!"},
         {"UninstallString", "DisplayName", "Publisher"}},
    };
    SetupInfo info = MakeInfo(installDir_, entry_);
    std::string entry = std::string(kUninstallKey) + "\\" + entry_;
    for (const Case& c : cases)
    {
        // The entry is deleted each case, so values from the previous case do not count as
        // written.
        DeleteKey(entry);
        SystemCallsRecorder::boxes.clear();
        SystemCallsRecorder::failingValues = {c.failing};
        InstallFiles(PathOf(package_).c_str(), &info);
        EXPECT_EQ(SystemCallsRecorder::boxes, c.boxes) << "failing " << c.failing;
        for (const char* name : {"UninstallString", "DisplayName", "Publisher", "DisplayVersion"})
        {
            bool found = false;
            ReadValue(entry, name, &found);
            bool expected = false;
            for (const char* w : c.written)
                expected = expected || std::string(w) == name;
            EXPECT_EQ(found, expected) << "failing " << c.failing << ", value " << name;
        }
    }
}

TEST_F(SetupStepsTest, EmptyFolderNameTouchesNeitherTheDriveRootNorTheUninstallKey)
{
    // A key the empty name would reach if it were used: the Uninstall key itself, here left empty of
    // our entries, and the root of the current drive holding files of the tables. The current
    // folder is one of the test's own on drive C: of the prefix, so that the root is the prefix's
    // and not the Linux root that the build folder's drive Z: stands for.
    char previousFolder[MAX_PATH] = "";
    GetCurrentDirectoryA(MAX_PATH, previousFolder);
    // Moves to a test folder on C:, so the current drive's root is the prefix's. Cutting the path
    // after its third character leaves just that root.
    ASSERT_TRUE(SetCurrentDirectoryA(PathOf(target_).c_str()));
    char root[MAX_PATH];
    GetCurrentDirectoryA(MAX_PATH, root);
    root[3] = '\0';
    ASSERT_STREQ(root, "C:\\");
    std::string planted = std::string(root) + "setup.ini";
    // A setup.ini is planted in the root unless one is there already, and only a planted one is
    // deleted at the end.
    bool hadPlanted = Exists(planted);
    if (!hadPlanted)
        Write(planted, "not ours");
    HKEY uninstallKey = nullptr;
    // The Uninstall key must exist, so that a write under the empty entry name would land on it
    // and be seen.
    ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, kUninstallKey, 0, nullptr, 0, KEY_WRITE | KEY_WOW64_32KEY,
                              nullptr, &uninstallKey, nullptr),
              ERROR_SUCCESS);
    RegCloseKey(uninstallKey);

    TempDir emptyIni(L"ini");
    Write(PathOf(emptyIni) + "setup.ini", "[Customized_Setting]\r\nAPPFolderName=\r\n");
    Write(PathOf(emptyIni) + "setup.exe", "package setup.exe");
    SetupInfo info;
    ReadSetupIni(PathOf(emptyIni).c_str(), &info);
    ASSERT_STREQ(info.InstallDir, "");
    ASSERT_STREQ(info.AppFolderName, "");

    // With both InstallDir and the folder name empty, no Uninstall copy appears in the root, the
    // root's setup.ini is untouched, and no value reaches the Uninstall key itself.
    InstallFiles(PathOf(emptyIni).c_str(), &info);
    EXPECT_FALSE(Exists(std::string(root) + "Uninstall\\setup.exe"));
    EXPECT_EQ(Read(planted), "not ours");
    bool found = false;
    ReadValue(kUninstallKey, "UninstallString", &found);
    EXPECT_FALSE(found) << "no values on the Uninstall key itself";

    RemoveFiles(&info);
    EXPECT_TRUE(Exists(planted)) << "nothing deleted in the drive root";
    EXPECT_TRUE(KeyExists(kUninstallKey)) << "the Uninstall key itself stays";
    EXPECT_TRUE(SystemCallsRecorder::boxes.empty());
    if (!hadPlanted)
        DeleteFileA(planted.c_str());
    SetCurrentDirectoryA(previousFolder);
}

TEST_F(SetupStepsTest, TooLongPathsAreSkippedNotCut)
{
    // An installation folder whose program paths do not fit: the files are not copied anywhere,
    // not even under a cut name.
    std::string longDir = installDir_ + "\\" + std::string(MAX_PATH - 10 - installDir_.size(), 'd');
    // MAX_PATH-10 characters after the backslash make the folder 251 characters long. Adding
    // "\QX_BRKTray.exe" (15) reaches 266 and "\setup.ini" (10) reaches 261, both past the 259 that
    // fit, and the test expects no uninstall entry either.
    ASSERT_LT(longDir.size(), static_cast<size_t>(MAX_PATH));
    SetupInfo info = MakeInfo(longDir, entry_);
    InstallFiles(PathOf(package_).c_str(), &info);
    EXPECT_FALSE(KeyExists(std::string(kUninstallKey) + "\\" + entry_));
    DoUninstall(&info); // must not crash or touch anything else
    EXPECT_TRUE(SystemCallsRecorder::boxes.empty());
}

TEST_F(SetupStepsTest, ALongInstallationFolderIsUninstalledAsFarAsItWasInstalled)
{
    // From 243 characters on, "\\BRKData\\Language" no longer fits behind the installation folder,
    // while the programs and "setup.ini" at its top still do (at most 259 characters).
    struct Case
    {
        size_t length;
        std::vector<const char*> installed;
    } cases[] = {
        {243, {"QX_BRKTray.exe", "QX_Brisko.exe", "setup.ini"}},
        {245, {"QX_Brisko.exe", "setup.ini"}},
    };
    for (const Case& c : cases)
    {
        std::string dir = PathOf(target_);
        ASSERT_LT(dir.size(), c.length);
        // target_ ends in a backslash, so the padding of d's forms the last folder. At 243,
        // "\QX_BRKTray.exe" gives 258 and fits; at 245 it gives 260 and does not, while
        // "\QX_Brisko.exe" (14) still gives 259.
        dir += std::string(c.length - dir.size(), 'd');
        SetupInfo info = MakeInfo(dir, entry_);
        InstallFiles(PathOf(package_).c_str(), &info);
        for (const char* name : c.installed)
            ASSERT_TRUE(Exists(dir + "\\" + name)) << c.length << ": " << name << " installed";

        RemoveFiles(&info);
        for (const char* name : c.installed)
            EXPECT_FALSE(Exists(dir + "\\" + name)) << c.length << ": " << name << " removed";
        EXPECT_TRUE(SystemCallsRecorder::boxes.empty()) << c.length;
    }
}

TEST_F(SetupStepsTest, ALongPackagePathSkipsOnlyTheStepsThatDoNotFit)
{
    // A setup folder of 235 characters: "Application\\BRKData\\Language\\" no longer fits behind it,
    // "setup.exe" still does.
    std::string base = PathOf(package_);
    // The p padding and a closing backslash make the folder exactly 235 characters. setup.exe
    // after it gives 244, while "Application\BRKData\Language\" alone adds 29 and reaches 264
    // before any file name.
    std::string longFolder = base + std::string(235 - base.size() - 1, 'p') + "\\";
    ASSERT_EQ(longFolder.size(), 235u);
    ASSERT_TRUE(testsupport::MakeFolders(Widen(longFolder)));
    Write(longFolder + "setup.exe", "long setup.exe");
    SetupInfo info = MakeInfo(installDir_, entry_);
    InstallFiles(longFolder.c_str(), &info);
    EXPECT_EQ(Read(installDir_ + "\\Uninstall\\setup.exe"), "long setup.exe");
    EXPECT_TRUE(Exists(installDir_ + "\\BRKData\\Language")) << "the folders are made all the same";
    EXPECT_EQ(ReadValue(std::string(kUninstallKey) + "\\" + entry_, "DisplayName"), info.AppName)
        << "the uninstall entry is written all the same";
    EXPECT_TRUE(SystemCallsRecorder::boxes.empty());
}

TEST_F(SetupStepsTest, RemoveFilesLeavesTheUserDataAndTheUninstaller)
{
    // A 64-bit program's entry of the same name lies in the other view and is not ours.
    std::string entry = std::string(kUninstallKey) + "\\" + entry_;
    HKEY other = nullptr;
    // The same entry is made in the 64-bit view first, so the test shows that removal touches only
    // the 32-bit view.
    ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, entry.c_str(), 0, nullptr, 0, KEY_WRITE | KEY_WOW64_64KEY,
                              nullptr, &other, nullptr),
              ERROR_SUCCESS);
    RegCloseKey(other);
    SetupInfo info = MakeInfo(installDir_, entry_);
    InstallFiles(PathOf(package_).c_str(), &info);
    // Files the user adds to BRKData after the install are not the package's and must survive
    // removal.
    Write(installDir_ + "\\BRKData\\Host.txt", "hosts");
    Write(installDir_ + "\\BRKData\\Device.txt", "devices");
    RemoveFiles(&info);

    std::string dir = installDir_ + "\\";
    // Removed are the top programs, setup.ini and the packaged data and language files. Kept are
    // Tamblet.exe, the whole Uninstall folder, the user's files and the emptied Language folder.
    for (const char* gone :
         {"QX_BRKTray.exe", "QX_Brisko.exe", "setup.ini", "BRKData\\qconfig.inis", "BRKData\\Setting.txt",
          "BRKData\\Language\\English.ini", "BRKData\\Language\\German.ini"})
        EXPECT_FALSE(Exists(dir + gone)) << gone;
    for (const char* kept :
         {"Tamblet.exe", "Uninstall\\setup.exe", "Uninstall\\setup.ini", "Uninstall\\setupJPN.dll",
          "BRKData\\Host.txt", "BRKData\\Device.txt", "BRKData\\Language"})
        EXPECT_TRUE(Exists(dir + kept)) << kept;
    EXPECT_FALSE(KeyExists(entry)) << "the uninstall entry in the 32-bit view is removed";
    EXPECT_TRUE(KeyExists(entry, KEY_WOW64_64KEY)) << "the entry of the 64-bit view stays";

    RemoveFiles(&info); // twice: nothing left to do, nothing shown
    EXPECT_TRUE(SystemCallsRecorder::boxes.empty());
    // The 64-bit entry is deleted here because TearDown removes only the 32-bit one.
    DeleteKey(entry, KEY_WOW64_64KEY);
}

TEST_F(SetupStepsTest, ShortcutsAreReplacedAndTheStartMenuFolderGoesWhenEmpty)
{
    SetupInfo info = MakeInfo(installDir_, entry_);
    std::string desktopLink = SpecialFolder(CSIDL_DESKTOPDIRECTORY) + "\\" + info.AppName + ".lnk";
    std::string menuFolder = SpecialFolder(CSIDL_COMMON_PROGRAMS) + "\\" + info.AppName;
    // A plain file stands at the desktop link's path, so DoInstall has to replace it with a real
    // link.
    Write(desktopLink, "an old link");

    DoInstall(PathOf(package_).c_str(), &info);
    std::string program = installDir_ + "\\QX_BRKTray.exe";
    // A link without arguments reads back as its target followed by "|".
    EXPECT_EQ(LinkCommand(desktopLink), program + "|") << "the old desktop link is replaced";
    EXPECT_EQ(LinkCommand(menuFolder + "\\" + info.AppName + ".lnk"), program + "|");
    EXPECT_EQ(LinkCommand(menuFolder + "\\Uninstall.lnk"), installDir_ + "\\Uninstall\\setup.exe|delpkg");

    // A foreign file in the Start menu folder keeps the folder through DoUninstall. Once it is
    // deleted, a second install and uninstall remove the folder.
    Write(menuFolder + "\\Readme.txt", "another entry");
    DoUninstall(&info);
    EXPECT_FALSE(Exists(desktopLink));
    EXPECT_FALSE(Exists(menuFolder + "\\Uninstall.lnk"));
    EXPECT_TRUE(Exists(menuFolder)) << "a folder with another entry stays";

    DeleteFileA((menuFolder + "\\Readme.txt").c_str());
    DoInstall(PathOf(package_).c_str(), &info);
    DoUninstall(&info);
    EXPECT_FALSE(Exists(menuFolder)) << "an emptied folder goes; left: " << ListFolder(menuFolder);
}

TEST_F(SetupStepsTest, AnEmptyApplicationNameMakesAndDeletesNoLinks)
{
    // Links without a name would be "<folder>\\.lnk", and the removal would reach into the Programs
    // folder itself.
    std::string programs = SpecialFolder(CSIDL_COMMON_PROGRAMS);
    // A link named Uninstall.lnk directly in Programs is what removal with the empty name would
    // reach. It is planted unless present, and deleted at the end only if planted here.
    std::string foreignLink = programs + "\\Uninstall.lnk";
    bool hadForeign = Exists(foreignLink);
    if (!hadForeign)
        Write(foreignLink, "another product's link");
    SetupInfo info = MakeInfo(installDir_, entry_);
    // Only the application name is emptied, so the files still install and uninstall as usual.
    info.AppName[0] = '\0';

    DoInstall(PathOf(package_).c_str(), &info);
    EXPECT_TRUE(Exists(installDir_ + "\\QX_Brisko.exe")) << "the files are installed all the same";
    EXPECT_FALSE(Exists(SpecialFolder(CSIDL_DESKTOPDIRECTORY) + "\\.lnk"));
    EXPECT_FALSE(Exists(programs + "\\.lnk"));

    DoUninstall(&info);
    EXPECT_FALSE(Exists(installDir_ + "\\QX_Brisko.exe"));
    EXPECT_TRUE(Exists(foreignLink)) << "a link in the Programs folder itself is not ours";
    EXPECT_TRUE(Exists(programs)) << "the Programs folder stays";
    if (!hadForeign)
        DeleteFileA(foreignLink.c_str());
}
