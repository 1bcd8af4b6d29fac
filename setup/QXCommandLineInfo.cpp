/*
 * Records the two switches the setup program knows, and keeps a copy of the first four arguments.
 */
#include "setup/QXCommandLineInfo.h"

#include <cstring>
#include <mbstring.h>

CQXCommandLineInfo::CQXCommandLineInfo() : m_bDelPkg(FALSE), m_bSilentInstall(FALSE), m_nParams(0)
{
    memset(m_szParams, 0, sizeof m_szParams);
}

void CQXCommandLineInfo::ParseParam(const char* pszParam, BOOL bFlag, BOOL /*bLast*/)
{
    const unsigned char* param = reinterpret_cast<const unsigned char*>(pszParam);
    // Matching ignores case and whether a leading "-" or "/" was given, so "S", "-s" and "/s" all
    // turn on silent install.
    if (_mbsicmp(param, reinterpret_cast<const unsigned char*>("delpkg")) == 0)
        m_bDelPkg = TRUE;
    else if (_mbsicmp(param, reinterpret_cast<const unsigned char*>("s")) == 0)
        m_bSilentInstall = TRUE;

    // Arguments after the fourth are not stored, but m_nParams still counts them.
    if (m_nParams < 4)
    {
        char* slot = m_szParams[m_nParams];
        if (bFlag)
        {
            slot[0] = '-';
            lstrcpynA(slot + 1, pszParam, MAX_PATH - 1);
        }
        else
            lstrcpynA(slot, pszParam, MAX_PATH);
    }
    ++m_nParams;
}
