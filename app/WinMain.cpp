// The program entry: the main window, then the copy window, then the message loop.
#include "app/CopyJobHost.h"
#include "app/Main.h"
#include "backup/CopyFileWindow.h"

#include <windows.h>

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int)
{
    try
    {
        Application->Initialize();
        Application->SetTitle("QX BRK Utility");
        Application->CreateForm(MainForm);
        // Another instance runs: it has been raised, and this one ends without a window.
        if (MainForm->IsSecondInstance())
            return 0;
        Application->CreateForm(CopyFileForm);
        static TMainWindowJobHost jobHost(MainForm);
        CopyFileForm->JobHost = &jobHost;
        Application->Run();
    }
    catch (Exception& e)
    {
        Application->ShowException(e);
    }
    catch (...)
    {
        Application->ShowException(Exception(L""));
    }
    return 0;
}
