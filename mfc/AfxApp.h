// The application object, command-line parsing and message boxes.
#pragma once

#include "mfc/AfxWin.h"

#define ID_HELP 0xE146

// Receives the command-line arguments one by one (CWinApp::ParseCommandLine).
class CCommandLineInfo : public CObject
{
public:
    CCommandLineInfo() = default;
    ~CCommandLineInfo() override = default;
    // pszParam without its leading "-" or "/" (bFlag TRUE then); bLast for the last argument.
    // The base class keeps nothing.
    virtual void ParseParam(const char* pszParam, BOOL bFlag, BOOL bLast);
};

// One global object of a class derived from CWinApp is the program: the library's entry point sets
// its instance and command line and calls InitInstance; when that answers FALSE it calls
// ExitInstance and the process ends with its result, otherwise Run loops over the messages first.
class CWinApp : public CCmdTarget
{
    DECLARE_DYNAMIC(CWinApp)
public:
    explicit CWinApp(const char* lpszAppName = nullptr); // none: the program's file name without extension
    ~CWinApp() override;

    const char* m_pszAppName = nullptr;
    HINSTANCE m_hInstance = nullptr;
    char* m_lpCmdLine = nullptr; // after the program name
    int m_nCmdShow = SW_SHOWNORMAL;
    CWnd* m_pMainWnd = nullptr;

    virtual BOOL InitInstance();
    virtual int ExitInstance(); // answers the exit code: 0
    virtual int Run();          // the thread's message loop, until WM_QUIT; then ExitInstance

    // Calls rCmdInfo.ParseParam once for each argument after the program name, in order, with one
    // leading "-" or "/" removed and bFlag TRUE in that case.
    void ParseCommandLine(CCommandLineInfo& rCmdInfo);
    // The same over an argument vector (argv[0] is the program and is skipped).
    static void ParseArguments(CCommandLineInfo& rCmdInfo, int argc, char** argv);

    afx_msg void OnHelp(); // no help file: nothing

protected:
    DECLARE_MESSAGE_MAP()

private:
    std::string m_strAppName;
};

CWinApp* AfxGetApp();
CWnd* AfxGetMainWnd();
HINSTANCE AfxGetInstanceHandle();
// The module that dialog templates, bitmaps, icons and strings are loaded from: the program's own
// file unless AfxSetResourceHandle chose another.
HINSTANCE AfxGetResourceHandle();
void AfxSetResourceHandle(HINSTANCE hResource);

// The entry point that WinMain runs; a test may call it for a CWinApp of its own.
int AfxWinMain(HINSTANCE hInstance, HINSTANCE hPrevInstance, char* lpCmdLine, int nCmdShow);

// ---------------------------------------------------------------------------------------------
// Message boxes. Every box of the program goes through AfxShowMessageBox, so that a hook set with
// AfxSetMessageBoxHook answers it instead of a person (tests). Callable from any thread.

typedef int (*AfxMessageBoxHook)(HWND hOwner, const char* lpszText, const char* lpszCaption, UINT nType);

// Answers the previous hook; none restores the real message box.
AfxMessageBoxHook AfxSetMessageBoxHook(AfxMessageBoxHook hook);

// MessageBoxA, or the hook's answer.
int AfxShowMessageBox(HWND hOwner, const char* lpszText, const char* lpszCaption, UINT nType);

// A box titled with the application name, owned by the active window of the thread.
int AfxMessageBox(const char* lpszText, UINT nType = MB_OK, UINT nIDHelp = 0);
int AfxMessageBox(UINT nIDPrompt, UINT nType = MB_OK, UINT nIDHelp = (UINT)-1);
