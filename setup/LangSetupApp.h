// The setup program: one start-up that runs the install wizard, the uninstall wizard or the
// silent install, and ends.
#pragma once

#include "mfc/Afx.h"

class CLangSetupApp : public CWinApp
{
public:
    CLangSetupApp();
    ~CLangSetupApp() override = default;

    BOOL InitInstance() override; // always FALSE: the program ends when it returns
    int ExitInstance() override;

    // The language library for the user's and the system's languages, or none.
    static HMODULE ChooseLangResourceDll(const char* lowerPath);
    // The library named after the program with the language's three letters, falling back to the
    // English one beside it; loaded as resource-only data, so that none of its code ever runs.
    static HMODULE LoadLangResourceDll(const char* lowerPath, LANGID languageId);

    HANDLE m_hMutex;

protected:
    DECLARE_MESSAGE_MAP()
};
