// The setup program's start-up pieces: its command line, the choice of its language library and
// its own resources, on the built program and libraries.
#include "setup/LangSetupApp.h"
#include "setup/QXCommandLineInfo.h"
#include "setup/Resource.h"
#include "setup/SetupSystem.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using testsupport::FileExists;
using testsupport::Narrow;
using testsupport::TempDir;
using testsupport::Widen;

namespace
{

// The built setup program and libraries (the build tree, seen through Wine's drive Z:).
const std::string kBuiltSetupFolder = "Z:" BRISKO_SETUP_BUILD_DIR "\\";
// Holds the test programs and libraries built beside the tests, such as plantedlanguage.dll; like
// the setup folder it ends in a backslash, so a file name is appended directly.
const std::string kBuiltTestFolder = "Z:" BRISKO_SETUP_TEST_BUILD_DIR "\\";

// Lowercases the string in place under the ANSI rules. The setup functions are handed lowercased
// program paths, so a library on disk such as installENU.DLL still differs in case from the path
// it is derived from.
std::string Lower(std::string text)
{
    CharLowerBuffA(&text[0], static_cast<DWORD>(text.size()));
    return text;
}

// Passing FALSE lets the copy overwrite an existing target. The result is true only when the copy
// succeeded.
bool CopyBuilt(const std::string& from, const std::string& to)
{
    return CopyFileA(from.c_str(), to.c_str(), FALSE) != 0;
}

std::wstring WideString(HMODULE module, UINT id)
{
    const wchar_t* text = nullptr;
    // With a buffer size of 0, LoadStringW stores a read-only pointer into the resource itself and
    // returns the length, without a terminating zero. The string is therefore built from pointer
    // and length, and a length of 0 (id missing) gives an empty string.
    int length = LoadStringW(module, id, reinterpret_cast<wchar_t*>(&text), 0);
    return length > 0 ? std::wstring(text, length) : std::wstring();
}

// This is the file that PlantedLanguage's entry point creates when it runs.
const char kPlantedMarker[] = "C:\\planted-ran.txt";

} // namespace

TEST(CommandLineTest, ChoosesTheModeFromWholeWords)
{
    // Each case lists the arguments after the program name and the flags expected. A mode word
    // counts only as a whole argument, with a leading / or -, or none, and in any case; so "--s"
    // and "silent" set nothing.
    struct Case
    {
        std::vector<const char*> args;
        BOOL delPkg;
        BOOL silent;
    } cases[] = {
        {{"/DELPKG"}, TRUE, FALSE}, {{"-delpkg"}, TRUE, FALSE}, {{"delpkg"}, TRUE, FALSE},
        {{"-S"}, FALSE, TRUE},      {{"s"}, FALSE, TRUE},       {{"s", "delpkg"}, TRUE, TRUE},
        {{"--s"}, FALSE, FALSE},    {{"silent"}, FALSE, FALSE}, {{"/x"}, FALSE, FALSE},
        {{}, FALSE, FALSE},
    };
    for (const Case& c : cases)
    {
        // argv[0] is the program name, which ParseArguments is given but does not count: m_nParams
        // equals the number of case arguments, and is 0 for the empty case.
        std::vector<char*> argv = {const_cast<char*>("setup.exe")};
        std::string name;
        for (const char* arg : c.args)
        {
            argv.push_back(const_cast<char*>(arg));
            name += std::string(arg) + " ";
        }
        CQXCommandLineInfo info;
        CWinApp::ParseArguments(info, static_cast<int>(argv.size()), argv.data());
        EXPECT_EQ(info.m_bDelPkg, c.delPkg) << "arguments: " << name;
        EXPECT_EQ(info.m_bSilentInstall, c.silent) << "arguments: " << name;
        EXPECT_EQ(info.m_nParams, static_cast<int>(c.args.size())) << "arguments: " << name;
    }
}

// The fifth and sixth arguments have no stored slot but are counted and looked at for the mode;
// the checks of m_szParams stop at index 3.
TEST(CommandLineTest, StoresTheFirstFourAndCountsAll)
{
    // This argument is longer than the 259 characters a stored parameter keeps. The string lives
    // in this test so that argv can point into its buffer.
    std::string longArg(300, 'L');
    std::vector<char*> argv = {
        const_cast<char*>("setup.exe"), const_cast<char*>("/Alpha"), const_cast<char*>("beta"),  &longArg[0],
        const_cast<char*>("-x"),        const_cast<char*>("fifth"),  const_cast<char*>("delpkg")};
    CQXCommandLineInfo info;
    CWinApp::ParseArguments(info, static_cast<int>(argv.size()), argv.data());
    EXPECT_EQ(info.m_nParams, 6);
    EXPECT_STREQ(info.m_szParams[0], "-Alpha") << "a switch is stored with a leading -";
    EXPECT_STREQ(info.m_szParams[1], "beta");
    EXPECT_EQ(std::string(info.m_szParams[2]), std::string(259, 'L')) << "cut to 259 characters";
    EXPECT_STREQ(info.m_szParams[3], "-x");
    EXPECT_TRUE(info.m_bDelPkg) << "the mode follows all six";
}

class LanguageLibraryTest : public ::testing::Test
{
protected:
    // Each test gets its own temporary folder. The planted marker is deleted before and after, so
    // a leftover from another run cannot decide a test.
    void SetUp() override
    {
        folder_ = Narrow(dir_.Path());
        DeleteFileA(kPlantedMarker);
    }
    void TearDown() override { DeleteFileA(kPlantedMarker); }

    // Copies a built setup library into the test folder under another name. An ASSERT failure
    // inside this helper returns only from Place, so the calling test goes on.
    void Place(const char* built, const std::string& as)
    {
        ASSERT_TRUE(CopyBuilt(kBuiltSetupFolder + built, folder_ + as)) << built;
    }

    TempDir dir_{L"lang"};
    std::string folder_;
};

namespace
{

// Stands in for the functions that the setup looks up at run time, or makes them missing; every
// other name is looked up for real.
struct LookupStandIns
{
    // Holds name-to-pointer answers, checked in order with the first match winning. A nullptr
    // answer makes the setup see the function as missing.
    static std::vector<std::pair<std::string, FARPROC>> answers; // nullptr: this Windows lacks it
    static FARPROC WINAPI GetProc(HMODULE module, LPCSTR name)
    {
        for (const auto& answer : answers)
            if (answer.first == name)
                return answer.second;
        // Names not listed go to the real GetProcAddress, so the setup's other lookups keep
        // working.
        return GetProcAddress(module, name);
    }
};
std::vector<std::pair<std::string, FARPROC>> LookupStandIns::answers;

template <typename Function> FARPROC AsFarProc(Function function)
{
    return reinterpret_cast<FARPROC>(reinterpret_cast<void*>(function));
}

// Sets the out flag and succeeds, as a 32-bit process on 64-bit Windows would see it.
BOOL WINAPI Wow64Yes(HANDLE, PBOOL wow64)
{
    *wow64 = TRUE;
    return TRUE;
}
// Fails with ERROR_ACCESS_DENIED and leaves the out flag unwritten; the test expects IsWow64 to
// answer 0 then.
BOOL WINAPI Wow64Fails(HANDLE, PBOOL)
{
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
}
LANGID WINAPI JapaneseUI()
{
    return 0x0411;
}
LANGID WINAPI EnglishUI()
{
    return 0x0409;
}

class SystemLookupTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        saved_ = g_setupSystem;
        g_setupSystem.getProcAddress = LookupStandIns::GetProc;
        LookupStandIns::answers.clear();
    }
    void TearDown() override { g_setupSystem = saved_; }

    SetupSystemCalls saved_;
};

} // namespace

TEST_F(SystemLookupTest, IsWow64AsksTheLookedUpFunction)
{
    struct Case
    {
        const char* name;
        bool standIn; // false: the system's own IsWow64Process
        FARPROC isWow64Process;
        BOOL expected;
    } cases[] = {
        // This build stands in for the 32-bit program on 64-bit Windows, which Wine here is.
        {"the system's function", false, nullptr, 1},
        {"missing, as before Windows XP SP2", true, nullptr, 0},
        {"the call fails", true, AsFarProc(Wow64Fails), 0},
        {"the call answers yes", true, AsFarProc(Wow64Yes), 1},
    };
    for (const Case& c : cases)
    {
        LookupStandIns::answers.clear();
        if (c.standIn)
            LookupStandIns::answers.push_back({"IsWow64Process", c.isWow64Process});
        EXPECT_EQ(IsWow64(), c.expected) << c.name;
    }
}

TEST(SystemProbesTest, IsWinNT6AnswersForWindows7)
{
    EXPECT_EQ(IsWinNT6(), 1) << "Wine reports Windows 7, version 6.1";
}

TEST_F(SystemLookupTest, TheUILanguagesAreAskedOnlyWhereWindowsHasThem)
{
    // Only the Japanese library lies beside the program, and the user's and the system's default
    // languages (which come after the UI languages) find none.
    ASSERT_NE(PRIMARYLANGID(GetUserDefaultLangID()), LANG_JAPANESE);
    ASSERT_NE(PRIMARYLANGID(GetSystemDefaultLangID()), LANG_JAPANESE);
    TempDir dir(L"uilang");
    std::string folder = Narrow(dir.Path());
    // Only the Japanese library is placed, so a non-null result can only come from a UI language
    // that answered Japanese.
    ASSERT_TRUE(CopyBuilt(kBuiltSetupFolder + "setupJPN.dll", folder + "setupJPN.dll"));
    struct Case
    {
        const char* name;
        FARPROC userUILanguage;
        FARPROC systemUILanguage;
        bool japanese;
    } cases[] = {
        {"the user's UI language first", AsFarProc(JapaneseUI), AsFarProc(EnglishUI), true},
        {"the system's UI language second", AsFarProc(EnglishUI), AsFarProc(JapaneseUI), true},
        {"no user UI language: neither is asked", nullptr, AsFarProc(JapaneseUI), false},
        {"no system UI language", AsFarProc(EnglishUI), nullptr, false},
    };
    for (const Case& c : cases)
    {
        // Both names are replaced each case, and a nullptr makes that function missing. The third
        // case shows that without the user's UI function the system's is not asked either, even
        // though it would answer Japanese.
        LookupStandIns::answers = {{"GetUserDefaultUILanguage", c.userUILanguage},
                                   {"GetSystemDefaultUILanguage", c.systemUILanguage}};
        HMODULE library = CLangSetupApp::ChooseLangResourceDll(Lower(folder + "setup.exe").c_str());
        EXPECT_EQ(library != nullptr, c.japanese) << c.name;
        if (library)
        {
            // The Japanese install text proves that setupJPN.dll is the library that was loaded.
            EXPECT_EQ(WideString(library, IDS_INSTALL), L"インストール") << c.name;
            FreeLibrary(library);
        }
    }
}

TEST_F(LanguageLibraryTest, LoadsTheLanguageOrFallsBackToEnglish)
{
    // The libraries listed per case are placed beside setup.exe. A missing requested language
    // falls back to English; when English is missing too, nothing loads even with another language
    // present, as the last case shows.
    struct Case
    {
        const char* name;
        std::vector<const char*> libraries; // built libraries placed beside setup.exe
        LANGID language;
        const wchar_t* installText; // string 1; nullptr: nothing loads
    } cases[] = {
        {"English", {"setupENU.dll"}, 0x0409, L"Install"},
        {"Japanese present", {"setupENU.dll", "setupJPN.dll"}, 0x0411, L"インストール"},
        {"Japanese missing", {"setupENU.dll"}, 0x0411, L"Install"},
        {"Traditional Chinese", {"setupENU.dll", "setupCHT.dll"}, 0x0404, L"安裝"},
        {"Simplified Chinese", {"setupENU.dll", "setupCHS.dll"}, 0x0804, L"安装"},
        {"none", {"setupJPN.dll"}, 0x0409, nullptr},
    };
    for (const Case& c : cases)
    {
        // A fresh folder is made per case, so libraries from earlier cases are absent. folder_ is
        // reassigned because Place copies into it.
        TempDir dir(L"langcase");
        folder_ = Narrow(dir.Path());
        for (const char* library : c.libraries)
            Place(library, library);
        HMODULE library =
            CLangSetupApp::LoadLangResourceDll(Lower(folder_ + "setup.exe").c_str(), c.language);
        if (!c.installText)
        {
            EXPECT_EQ(library, nullptr) << c.name;
            continue;
        }
        ASSERT_NE(library, nullptr) << c.name;
        EXPECT_EQ(WideString(library, IDS_INSTALL), c.installText) << c.name;
        // Reading IDS_FINISH through the 8-bit call checks that the returned handle works with
        // LoadStringA as well as LoadStringW.
        char text[128] = "";
        EXPECT_GT(LoadStringA(library, IDS_FINISH, text, sizeof text), 0)
            << c.name << ": 8-bit loading works";
        FreeLibrary(library);
    }
}

TEST_F(LanguageLibraryTest, IsNamedAfterTheProgram)
{
    Place("setupENU.dll", "installENU.DLL");
    // The library name is the program path without .exe, plus the language code and .dll. So
    // install.exe looks for installENU.DLL, setup.exe finds nothing here, and a path without .exe
    // also yields nullptr.
    HMODULE library = CLangSetupApp::LoadLangResourceDll(Lower(folder_ + "install.exe").c_str(), 0x0409);
    ASSERT_NE(library, nullptr) << "install.exe looks for installENU.DLL";
    FreeLibrary(library);
    EXPECT_EQ(CLangSetupApp::LoadLangResourceDll(Lower(folder_ + "setup.exe").c_str(), 0x0409), nullptr);
    EXPECT_EQ(CLangSetupApp::LoadLangResourceDll(Lower(folder_ + "install").c_str(), 0x0409), nullptr)
        << "a path without .exe";
    HMODULE chosen = CLangSetupApp::ChooseLangResourceDll(Lower(folder_ + "install.exe").c_str());
    EXPECT_NE(chosen, nullptr) << "some language of the chain finds the English library";
    if (chosen)
        FreeLibrary(chosen);
}

namespace
{

// Refuses the image-resource mapping as Windows before Vista does, and records every request.
struct PreVistaLoader
{
    // Records every requested flag set in call order. A request with
    // LOAD_LIBRARY_AS_IMAGE_RESOURCE fails with ERROR_INVALID_PARAMETER; any other goes to the
    // real LoadLibraryExA.
    static std::vector<DWORD> flags;
    static HMODULE WINAPI Load(LPCSTR path, HANDLE file, DWORD requested)
    {
        flags.push_back(requested);
        if (requested & LOAD_LIBRARY_AS_IMAGE_RESOURCE)
        {
            SetLastError(ERROR_INVALID_PARAMETER);
            return nullptr;
        }
        return LoadLibraryExA(path, file, requested);
    }
};
std::vector<DWORD> PreVistaLoader::flags;

} // namespace

TEST_F(LanguageLibraryTest, APlantedLibraryNeverRunsItsCode)
{
    ASSERT_TRUE(CopyBuilt(kBuiltTestFolder + "plantedlanguage.dll", folder_ + "setupENU.dll"));
    const SetupSystemCalls saved = g_setupSystem;
    for (bool preVista : {false, true})
    {
        const char* name = preVista ? "mapped as a data file, before Vista" : "mapped as an image resource";
        PreVistaLoader::flags.clear();
        if (preVista)
            g_setupSystem.loadLibraryEx = PreVistaLoader::Load;
        HMODULE library = CLangSetupApp::LoadLangResourceDll(Lower(folder_ + "setup.exe").c_str(), 0x0409);
        // The table is restored right after the call, because the ASSERT below would leave the
        // test early and this fixture's TearDown does not restore g_setupSystem.
        g_setupSystem = saved;
        ASSERT_NE(library, nullptr) << name;
        // The library's own install text shows that the planted library is the one mapped, rather
        // than nothing having loaded.
        EXPECT_EQ(WideString(library, IDS_INSTALL), L"Planted install") << name << ": its texts are used";
        FreeLibrary(library);
        EXPECT_FALSE(FileExists(Widen(kPlantedMarker))) << name << ": its entry point did not run";
        if (preVista)
        {
            // Exactly two requests are expected: the image-resource mapping first, then, after its
            // refusal, the data-file mapping alone.
            EXPECT_EQ(PreVistaLoader::flags,
                      (std::vector<DWORD>{LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE,
                                          LOAD_LIBRARY_AS_DATAFILE}));
        }
    }

    // The fixture is sound: loaded as a library, its entry point does run.
    HMODULE loaded = LoadLibraryA((folder_ + "setupENU.dll").c_str());
    ASSERT_NE(loaded, nullptr);
    FreeLibrary(loaded);
    EXPECT_TRUE(FileExists(Widen(kPlantedMarker)));
}

TEST(SetupResourcesTest, TheProgramCarriesItsSkinTextsAndVersion)
{
    // Mapping the program as a data file and image resource runs none of its code while its
    // resources are still found by id.
    HMODULE program = LoadLibraryExA((kBuiltSetupFolder + "setup.exe").c_str(), nullptr,
                                     LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    ASSERT_NE(program, nullptr);
    const WORD traditionalChinese = MAKELANGID(LANG_CHINESE, SUBLANG_CHINESE_TRADITIONAL);
    // Type 5 is RT_DIALOG, looked up in the Traditional Chinese language id built above.
    EXPECT_NE(FindResourceExA(program, MAKEINTRESOURCEA(5), MAKEINTRESOURCEA(IDD_LANGSETUP_DIALOG),
                              traditionalChinese),
              nullptr)
        << "dialog 102 in language 1028";
    // The program's own string table answers in the same language as its dialog.
    EXPECT_EQ(WideString(program, IDS_INSTALL), L"安裝");
    EXPECT_EQ(WideString(program, IDS_LAUNCH), L"立即啟動應用程式");

    struct Picture
    {
        UINT id;
        LONG width, height;
        WORD bits;
    } pictures[] = {
        {IDB_BACKGROUND, 584, 411, 24},    {IDB_BUTTON_NORMAL, 111, 22, 24},
        {IDB_BUTTON_PRESSED, 111, 22, 24}, {IDB_BUTTON_HOVER, 111, 22, 24},
        {IDB_CLOSE_NORMAL, 20, 17, 32},    {IDB_CLOSE_HOVER, 20, 17, 32},
        {IDB_CLOSE_DISABLED, 20, 17, 24},  {IDB_CHECK_UNCHECKED, 21, 24, 24},
        {IDB_CHECK_CHECKED, 21, 24, 24},
    };
    for (const Picture& p : pictures)
    {
        HRSRC found = FindResourceA(program, MAKEINTRESOURCEA(p.id), MAKEINTRESOURCEA(2)); // RT_BITMAP
        ASSERT_NE(found, nullptr) << "bitmap " << p.id;
        // A bitmap resource starts with its BITMAPINFOHEADER and has no file header, so width,
        // height and bit depth are read straight from it. The two close-button pictures with 32
        // bits are the exceptions to 24.
        const BITMAPINFOHEADER* header =
            static_cast<const BITMAPINFOHEADER*>(LockResource(LoadResource(program, found)));
        EXPECT_EQ(header->biWidth, p.width) << "bitmap " << p.id;
        EXPECT_EQ(header->biHeight, p.height) << "bitmap " << p.id;
        EXPECT_EQ(header->biBitCount, p.bits) << "bitmap " << p.id;
    }

    // The background's corners carry the key colour; its inside does not.
    HBITMAP background = LoadBitmapA(program, MAKEINTRESOURCEA(IDB_BACKGROUND));
    ASSERT_NE(background, nullptr);
    HDC memory = CreateCompatibleDC(nullptr);
    HGDIOBJ previous = SelectObject(memory, background);
    // The corners are 0 and width-1 by 0 and height-1 of the 584 by 411 background; the point
    // 292,200 lies near its middle.
    for (POINT corner : {POINT{0, 0}, POINT{583, 0}, POINT{0, 410}, POINT{583, 410}})
        EXPECT_EQ(GetPixel(memory, corner.x, corner.y), RGB(255, 0, 255)) << corner.x << "," << corner.y;
    EXPECT_NE(GetPixel(memory, 292, 200), RGB(255, 0, 255));
    SelectObject(memory, previous);
    DeleteDC(memory);
    DeleteObject(background);
    // Type 14 is RT_GROUP_ICON.
    EXPECT_NE(FindResourceA(program, MAKEINTRESOURCEA(IDR_MAINFRAME), MAKEINTRESOURCEA(14)), nullptr)
        << "icon group 128";
    // The module is freed before the version block is read; the version functions take it from the
    // file by path.
    FreeLibrary(program);

    // Version and manifest, read as the system reads them.
    std::string path = kBuiltSetupFolder + "setup.exe";
    DWORD size = GetFileVersionInfoSizeA(path.c_str(), nullptr);
    ASSERT_GT(size, 0u);
    std::vector<char> version(size);
    ASSERT_TRUE(GetFileVersionInfoA(path.c_str(), 0, size, version.data()));
    char* description = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueA(version.data(), "\\StringFileInfo\\040404b0\\FileDescription",
                               reinterpret_cast<void**>(&description), &length));
    EXPECT_STREQ(description, "Setup Application");
    VS_FIXEDFILEINFO* fixed = nullptr;
    ASSERT_TRUE(VerQueryValueA(version.data(), "\\", reinterpret_cast<void**>(&fixed), &length));
    // The high word of dwFileVersionMS is the major number and the low word the minor, so these
    // two checks mean version 1.0.0.0.
    EXPECT_EQ(fixed->dwFileVersionMS, 0x00010000u);
    EXPECT_EQ(fixed->dwFileVersionLS, 0u);
}

TEST(SetupResourcesTest, TheLanguageLibrariesHoldEveryTextAndNoCode)
{
    const UINT ids[] = {IDS_INSTALL,
                        IDS_CANCEL,
                        IDS_FINISH,
                        IDS_INSTALL_READY_MESSAGE,
                        IDS_INSTALL_READY_HEADING,
                        IDS_INSTALL_RUNNING_MESSAGE,
                        IDS_INSTALL_DONE_HEADING,
                        IDS_DONE_MESSAGE,
                        IDS_REMOVE,
                        IDS_REMOVE_READY_HEADING,
                        IDS_REMOVE_READY_MESSAGE,
                        IDS_REMOVE_RUNNING_MESSAGE,
                        IDS_REMOVE_DONE_HEADING,
                        IDS_INSTALL_RUNNING_HEADING,
                        IDS_REMOVE_RUNNING_HEADING,
                        IDS_LAUNCH};
    // Each of the four built language libraries must hold every listed string, and none may be
    // empty.
    for (const char* name : {"setupENU.dll", "setupCHT.dll", "setupCHS.dll", "setupJPN.dll"})
    {
        HMODULE library = LoadLibraryExA((kBuiltSetupFolder + name).c_str(), nullptr,
                                         LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
        ASSERT_NE(library, nullptr) << name;
        for (UINT id : ids)
            EXPECT_FALSE(WideString(library, id).empty()) << name << " string " << id;
        // No entry point and nothing imported.
        const BYTE* image =
            reinterpret_cast<const BYTE*>(reinterpret_cast<ULONG_PTR>(library) & ~ULONG_PTR(3));
        const IMAGE_NT_HEADERS* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(
            image + reinterpret_cast<const IMAGE_DOS_HEADER*>(image)->e_lfanew);
        // An AddressOfEntryPoint of 0 means the library has no entry point that a load could run.
        EXPECT_EQ(nt->OptionalHeader.AddressOfEntryPoint, 0u) << name;
        FreeLibrary(library);
    }
}
