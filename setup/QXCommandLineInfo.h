// The setup program's command line: "delpkg" (uninstall wizard) and "s" (silent install).
#pragma once

#include "mfc/Afx.h"

class CQXCommandLineInfo : public CCommandLineInfo
{
public:
    CQXCommandLineInfo();
    ~CQXCommandLineInfo() override = default;

    // One argument, after the framework removed one leading "-" or "/" (bFlag then TRUE).
    void ParseParam(const char* pszParam, BOOL bFlag, BOOL bLast) override;

    BOOL m_bDelPkg;
    BOOL m_bSilentInstall;
    char m_szParams[4][MAX_PATH]; // the first four arguments, a switch as "-" and its text
    int m_nParams;                // every argument seen
};
