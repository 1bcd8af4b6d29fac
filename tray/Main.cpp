#include "tray/Main.h"

#include <shellapi.h>

#include <cstdlib>

TForm1* Form1;

static const wchar_t MainProgramFile[] = L"QX_Brisko.exe";

TForm1::TForm1(TComponent* Owner) : TForm(Owner, "TForm1")
{
    SetCaption("QX BRK Tray");
    SetBounds(Left(), Top(), 206, 150);
    SetColor(clBtnFace);
    Font()->SetName(L"MS Sans Serif");
    Font()->SetHeight(-11);
    Font()->SetColor(clWindowText);
    SetPosition(poDesktopCenter);
    OnCreate = Closure(this, &TForm1::FormCreate);
}

TForm1::TForm1(TComponent* Owner, int) : TForm1(Owner) {}

TForm1::~TForm1() = default;

// The launcher's own folder, whatever the current folder is. The UTF-16 path of the program file
// is used, so that a folder whose name the ANSI code page cannot spell is still found.
static std::wstring OwnFolder()
{
    std::wstring path(MAX_PATH, L'\0');
    for (;;)
    {
        DWORD length = GetModuleFileNameW(nullptr, &path[0], static_cast<DWORD>(path.size()));
        if (length == 0)
            return std::wstring();
        if (length < path.size())
        {
            path.resize(length);
            return WideExtractFilePath(path);
        }
        path.resize(path.size() * 2);
    }
}

void TForm1::FormCreate(TObject*)
{
    std::wstring program = OwnFolder() + MainProgramFile;
    // The shell may hand the start to extensions that need COM on this thread.
    HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
    ShellExecuteW(nullptr, nullptr, program.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
    if (SUCCEEDED(com))
        CoUninitialize();
    std::exit(0);
}
