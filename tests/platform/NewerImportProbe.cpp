// A program that imports a function Windows XP lacks, so that the import check is seen to refuse
// one. It is only read, never run.
#include <windows.h>

extern "C" __declspec(dllimport) ULONGLONG WINAPI GetTickCount64(void);

int main()
{
    return static_cast<int>(GetTickCount64() & 1);
}
