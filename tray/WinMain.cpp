// Entry of the tray launcher: start the main program from this program's folder, then end.
#include "tray/Main.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int)
{
    try
    {
        Application->Initialize();
        Application->SetTitle("Zorvik BRK Tray");
        Application->CreateForm(Form1);
        Application->Run();
    }
    catch (const Exception& e)
    {
        Application->ShowException(e);
    }
    catch (...)
    {
        Application->ShowException(Exception(L""));
    }
    return 0;
}
