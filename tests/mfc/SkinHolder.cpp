// An empty library that carries the test dialogs; the tests add their generated bitmaps to a copy.
#include <windows.h>

extern "C" __declspec(dllexport) int MfcTestSkinHolder()
{
    return 1;
}
