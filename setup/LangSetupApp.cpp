#include "setup/LangSetupApp.h"

#include "setup/LangSetupDlg.h"
#include "setup/QXCommandLineInfo.h"
#include "setup/SetupInfo.h"
#include "setup/SetupSteps.h"
#include "setup/SetupSystem.h"

#include <mbstring.h>
#include <vector>

namespace
{

const char kSetupMutexName[] = "Zorvik_INSTALL";

// A library mapped as an image resource or as a data file cannot run code: no entry point, no
// imports, no TLS callbacks. Windows before Vista has no image-resource mapping and refuses the
// flag; there the library is mapped as a data file.
HMODULE LoadResourceOnlyLibrary(const char* path)
{
    HMODULE library =
        g_setupSystem.loadLibraryEx(path, nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    if (!library)
        library = g_setupSystem.loadLibraryEx(path, nullptr, LOAD_LIBRARY_AS_DATAFILE);
    return library;
}

typedef LANGID(WINAPI* GetUILanguageFn)();

} // namespace

BEGIN_MESSAGE_MAP(CLangSetupApp, CWinApp)
ON_COMMAND(ID_HELP, &CWinApp::OnHelp)
END_MESSAGE_MAP()

CLangSetupApp::CLangSetupApp() : CWinApp(nullptr), m_hMutex(nullptr) {}

BOOL CLangSetupApp::InitInstance()
{
    // One setup at a time: a mutex that is already there, or that appears between the two calls,
    // ends this start.
    HANDLE running = OpenMutexA(MUTEX_ALL_ACCESS, FALSE, kSetupMutexName);
    if (running)
    {
        CloseHandle(running);
        return FALSE;
    }
    HANDLE mutex = CreateMutexA(nullptr, FALSE, kSetupMutexName);
    if (mutex && GetLastError() == ERROR_ALREADY_EXISTS)
    {
        CloseHandle(mutex);
        return FALSE;
    }
    m_hMutex = mutex;

    // The setup folder, and the program's path in lower case for the language and the mark.
    char path[MAX_PATH] = "";
    DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
    if (length == 0 || length >= MAX_PATH)
        return FALSE; // a cut path would name another folder
    char setupFolder[MAX_PATH];
    GetFolderOfPath(path, setupFolder);
    _mbslwr(reinterpret_cast<unsigned char*>(path));

    // The command line and the probes of the system, before any step reads them.
    CQXCommandLineInfo commandLine;
    ParseCommandLine(commandLine);
    g_bWow64 = IsWow64();
    g_bWinNT6 = IsWinNT6();
    if (g_bWinNT6)
        MarkCompatAssistantPersisted(path);

    // The mode: "delpkg" wins over "s"; the silent install needs no language library.
    BOOL uninstall = FALSE;
    if (commandLine.m_nParams > 0)
    {
        if (commandLine.m_bDelPkg)
            uninstall = TRUE;
        else if (commandLine.m_bSilentInstall)
        {
            SilentInstall(setupFolder);
            return FALSE;
        }
    }

    // The wizard needs its texts: without a language library it does not start.
    g_hLangDll = ChooseLangResourceDll(path);
    if (!g_hLangDll)
        return FALSE;
    CLangSetupDlg dialog(setupFolder, uninstall, nullptr);
    m_pMainWnd = &dialog;
    INT_PTR result = dialog.DoModal();
    m_pMainWnd = nullptr;
    if (result == IDOK && g_bLaunchApp)
        LaunchApp(setupFolder, nullptr);
    return FALSE;
}

int CLangSetupApp::ExitInstance()
{
    if (m_hMutex)
    {
        CloseHandle(m_hMutex);
        m_hMutex = nullptr;
    }
    if (g_hLangDll)
    {
        FreeLibrary(g_hLangDll);
        g_hLangDll = nullptr;
    }
    return CWinApp::ExitInstance();
}

HMODULE CLangSetupApp::ChooseLangResourceDll(const char* lowerPath)
{
    std::vector<LANGID> languages;
    if (GetUILanguageFn userUILanguage = KernelFunction<GetUILanguageFn>("GetUserDefaultUILanguage"))
    {
        languages.push_back(userUILanguage());
        if (GetUILanguageFn systemUILanguage = KernelFunction<GetUILanguageFn>("GetSystemDefaultUILanguage"))
            languages.push_back(systemUILanguage());
    }
    languages.push_back(GetUserDefaultLangID());
    languages.push_back(GetSystemDefaultLangID());
    for (LANGID language : languages)
        if (HMODULE library = LoadLangResourceDll(lowerPath, language))
            return library;
    return nullptr;
}

HMODULE CLangSetupApp::LoadLangResourceDll(const char* lowerPath, LANGID languageId)
{
    char letters[4] = "";
    if (!GetLocaleInfoA(MAKELCID(languageId, SORT_DEFAULT), LOCALE_SABBREVLANGNAME, letters, sizeof letters))
        return nullptr;
    const unsigned char* exe = _mbsstr(reinterpret_cast<const unsigned char*>(lowerPath),
                                       reinterpret_cast<const unsigned char*>(".exe"));
    if (!exe)
        return nullptr;
    char prefix[MAX_PATH];
    lstrcpynA(prefix, lowerPath, static_cast<int>(reinterpret_cast<const char*>(exe) - lowerPath) + 1);

    char libraryPath[MAX_PATH];
    if (ComposePath(libraryPath, prefix, letters, ".DLL") &&
        GetFileAttributesA(libraryPath) != INVALID_FILE_ATTRIBUTES)
        return LoadResourceOnlyLibrary(libraryPath);
    if (!ComposePath(libraryPath, prefix, "ENU.DLL"))
        return nullptr;
    return LoadResourceOnlyLibrary(libraryPath);
}
