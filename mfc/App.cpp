// The application object, the program's entry point, command-line parsing and message boxes.
#include "mfc/AfxApp.h"

#include <atomic>
#include <cstdlib>

IMPLEMENT_DYNAMIC(CWinApp, CCmdTarget)

namespace
{

// The single application object. The most recently constructed CWinApp sets it, and a destructor
// clears it only if it still points to that object.
CWinApp* g_pApp = nullptr;
// Null until AfxSetResourceHandle is called, so AfxGetResourceHandle falls back to the instance
// handle.
HINSTANCE g_hResource = nullptr;
// Atomic so the hook can be swapped from any thread; AfxShowMessageBox reads it once per call.
std::atomic<AfxMessageBoxHook> g_messageBoxHook{nullptr};

// The program's file name without folder and extension.
std::string ModuleBaseName()
{
    // If GetModuleFileNameA fails, the buffer stays empty and so does the returned name.
    char path[MAX_PATH] = "";
    ::GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string name(path);
    size_t slash = name.find_last_of("\\/");
    if (slash != std::string::npos)
        name.erase(0, slash + 1);
    // The dot is searched only after the folder is cut off, so a dot in a folder name cannot
    // truncate the result; "C:\Apps\tool.exe" becomes "tool".
    size_t dot = name.find_last_of('.');
    if (dot != std::string::npos)
        name.erase(dot);
    return name;
}

} // namespace

// The base version ignores every parameter it is given.
void CCommandLineInfo::ParseParam(const char*, BOOL, BOOL) {}

BEGIN_MESSAGE_MAP(CWinApp, CCmdTarget)
END_MESSAGE_MAP()

CWinApp::CWinApp(const char* lpszAppName)
{
    if (lpszAppName)
    {
        m_strAppName = lpszAppName;
        // m_pszAppName points into m_strAppName, so that string must not be reassigned while the
        // pointer is in use.
        m_pszAppName = m_strAppName.c_str();
    }
    g_pApp = this;
}

CWinApp::~CWinApp()
{
    if (g_pApp == this)
        g_pApp = nullptr;
}

BOOL CWinApp::InitInstance()
{
    return TRUE;
}

int CWinApp::ExitInstance()
{
    return 0;
}

int CWinApp::Run()
{
    MSG msg;
    for (;;)
    {
        // An empty queue means the thread is about to wait, so the temporary wrappers from
        // FromHandle are deleted here; pointers got from FromHandle don't outlive this idle point.
        if (!::PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE))
            AfxDeleteTempObjects();
        BOOL got = ::GetMessageA(&msg, nullptr, 0, 0);
        // GetMessageA returns 0 for WM_QUIT and -1 on error. Both end the loop, and the program's
        // exit code then comes from ExitInstance.
        if (got == 0 || got == -1)
            break;
        bool taken = false;
        // The message is offered to the target window and then to each ancestor in turn. Only
        // windows with a permanent wrapper take part, and the first that returns TRUE keeps the
        // message from translation and dispatch.
        for (HWND h = msg.hwnd; h && !taken; h = ::GetParent(h))
        {
            CWnd* pWnd = CWnd::FromHandlePermanent(h);
            taken = pWnd && pWnd->PreTranslateMessage(&msg);
        }
        if (!taken)
        {
            ::TranslateMessage(&msg);
            ::DispatchMessageA(&msg);
        }
    }
    return ExitInstance();
}

void CWinApp::ParseCommandLine(CCommandLineInfo& rCmdInfo)
{
    ParseArguments(rCmdInfo, __argc, __argv);
}

void CWinApp::ParseArguments(CCommandLineInfo& rCmdInfo, int argc, char** argv)
{
    // Index 0 is the program itself. A leading '-' or '/' is stripped and marks a flag, so {"app",
    // "/p", "file"} gives ParseParam("p", TRUE, FALSE) then ParseParam("file", FALSE, TRUE).
    for (int i = 1; i < argc; ++i)
    {
        const char* pszParam = argv[i];
        BOOL bFlag = FALSE;
        if (pszParam[0] == '-' || pszParam[0] == '/')
        {
            bFlag = TRUE;
            ++pszParam;
        }
        rCmdInfo.ParseParam(pszParam, bFlag, i == argc - 1);
    }
}

void CWinApp::OnHelp() {}

CWinApp* AfxGetApp()
{
    return g_pApp;
}

CWnd* AfxGetMainWnd()
{
    return g_pApp ? g_pApp->m_pMainWnd : nullptr;
}

HINSTANCE AfxGetInstanceHandle()
{
    // Before AfxWinMain stores m_hInstance, or when there is no application object, the handle of
    // the executable module is returned.
    return g_pApp && g_pApp->m_hInstance ? g_pApp->m_hInstance : ::GetModuleHandleA(nullptr);
}

HINSTANCE AfxGetResourceHandle()
{
    return g_hResource ? g_hResource : AfxGetInstanceHandle();
}

void AfxSetResourceHandle(HINSTANCE hResource)
{
    g_hResource = hResource;
}

int AfxWinMain(HINSTANCE hInstance, HINSTANCE, char* lpCmdLine, int nCmdShow)
{
    CWinApp* pApp = AfxGetApp();
    // A CWinApp must be constructed before this runs, usually as a global object; without one the
    // program exits with -1.
    if (!pApp)
        return -1;
    pApp->m_hInstance = hInstance;
    pApp->m_lpCmdLine = lpCmdLine;
    pApp->m_nCmdShow = nCmdShow;
    if (!pApp->m_pszAppName)
    {
        // Static so that the name outlives this call, since m_pszAppName keeps only a pointer to
        // its characters.
        static std::string name;
        name = ModuleBaseName();
        pApp->m_pszAppName = name.c_str();
    }
    // If InitInstance fails, the message loop never starts, but ExitInstance still runs and
    // chooses the exit code.
    if (!pApp->InitInstance())
        return pApp->ExitInstance();
    return pApp->Run();
}

int WINAPI WinMain(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPSTR lpCmdLine, int nCmdShow)
{
    return AfxWinMain(hInstance, hPrevInstance, lpCmdLine, nCmdShow);
}

// ---------------------------------------------------------------------------------------------

AfxMessageBoxHook AfxSetMessageBoxHook(AfxMessageBoxHook hook)
{
    // Returns the previous hook so a caller can restore it; a null hook brings back the plain
    // MessageBoxA.
    return g_messageBoxHook.exchange(hook);
}

int AfxShowMessageBox(HWND hOwner, const char* lpszText, const char* lpszCaption, UINT nType)
{
    if (AfxMessageBoxHook hook = g_messageBoxHook.load())
        return hook(hOwner, lpszText, lpszCaption, nType);
    return ::MessageBoxA(hOwner, lpszText, lpszCaption, nType);
}

int AfxMessageBox(const char* lpszText, UINT nType, UINT)
{
    // The caption is the application name, or else the program's base name; fallback lives until
    // return, which covers the call below.
    const char* caption = AfxGetApp() ? AfxGetApp()->m_pszAppName : nullptr;
    std::string fallback;
    if (!caption)
    {
        fallback = ModuleBaseName();
        caption = fallback.c_str();
    }
    return AfxShowMessageBox(::GetActiveWindow(), lpszText, caption, nType);
}

int AfxMessageBox(UINT nIDPrompt, UINT nType, UINT nIDHelp)
{
    CString text;
    text.LoadString(nIDPrompt);
    // A missing string gives empty text, since LoadString clears the string on failure; the text
    // overload ignores nIDHelp.
    return AfxMessageBox(text.GetString(), nType, nIDHelp);
}
