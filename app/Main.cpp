// The main window: its start-up, the single-instance rule, close-to-tray, the tray menu and the
// routing of device-change notifications.
#include "app/Main.h"

#include <windows.h>

#include <cstdio>
#include <vector>

const wchar_t HostListFileName[] = L"BRKData\\Host.txt";
const wchar_t DeviceListFileName[] = L"BRKData\\Device.txt";
const wchar_t SettingFileName[] = L"BRKData\\Setting.txt";
const wchar_t DeviceConfigFileName[] = L"BRKData\\qconfig.inis";
const wchar_t TrayLauncherFileName[] = L"QX_BRKTray.exe";

#ifndef _WIN64
// What the shipped 32-bit program reads and writes.
static_assert(sizeof(void*) == 4, "the shipped program is 32-bit");
static_assert(sizeof(VS_FIXEDFILEINFO) == 52, "the fixed file information of a version block");
#endif
static_assert(sizeof(wchar_t) == 2, "UTF-16 texts and path lists");

TMainForm* MainForm = nullptr;
int DeviceMatched = 0;

namespace
{

// The class of the application window, by which a second start finds the first.
const char kApplicationWindowClass[] = "TApplication";

// " %d.%d.%d.%d" of the file version in the program's own version resource.
std::string ReadVersionText(const std::string& exeName)
{
    unsigned numbers[4] = {0, 0, 0, 0};
    DWORD handle = 0;
    DWORD size = GetFileVersionInfoSizeA(exeName.c_str(), &handle);
    if (size != 0)
    {
        std::vector<char> block(size);
        VS_FIXEDFILEINFO* info = nullptr;
        UINT infoSize = 0;
        if (GetFileVersionInfoA(exeName.c_str(), 0, size, block.data()) &&
            VerQueryValueA(block.data(), "\\", reinterpret_cast<void**>(&info), &infoSize) && info &&
            infoSize >= sizeof(VS_FIXEDFILEINFO))
        {
            numbers[0] = HIWORD(info->dwFileVersionMS);
            numbers[1] = LOWORD(info->dwFileVersionMS);
            numbers[2] = HIWORD(info->dwFileVersionLS);
            numbers[3] = LOWORD(info->dwFileVersionLS);
        }
    }
    char text[64];
    std::snprintf(text, sizeof text, " %u.%u.%u.%u", numbers[0], numbers[1], numbers[2], numbers[3]);
    return text;
}

// The folder of the program file with its trailing backslash.
std::wstring ProgramFolder(const std::string& exeName)
{
    return WideFromAnsi(exeName.substr(0, exeName.rfind('\\') + 1));
}

} // namespace

TMainForm::TMainForm(TComponent* Owner) : TTntForm(Owner, "TMainForm")
{
    // The lock first: the window can receive device changes from here on, while a call below waits
    // on another process (the tray icon, the hand-over to a running instance). Until the start-up
    // is done a scan counts as running, so one asked for meanwhile is dropped as a nested scan is;
    // a second instance never scans, and the first activation scans anyway.
    InitializeCriticalSection(&ScanLock);
    ScanRunning = true;

    // The form as designed; the own fields start empty.
    CreateComponents();
    DevicePath[0] = '\0';
    ChipNumber = 0;
    ExeDir[0] = L'\0';
    OthersExtBuffer[0] = '\0';
    PreCheckBoxOpen = false;
    LoadingSettings = false;
    instanceMutex_ = nullptr;
    secondInstance_ = false;

    const std::string exeName = Application->ExeName();
    VersionText = ReadVersionText(exeName);

    const std::wstring programFolder = ProgramFolder(exeName);
    ReadDeviceConfig(DeviceConfig, (programFolder + DeviceConfigFileName).c_str());

    // The configured caption names the window, the application and the single-instance mutex.
    SetCaption(WideFromAnsi(DeviceConfig.MainFormCaption));
    Application->SetTitle(AnsiFromWide(Caption()));

    // One instance per configured caption: the mutex is created and tested in one step.
    instanceMutex_ = CreateMutexA(nullptr, FALSE, Application->Title().c_str());
    if (instanceMutex_ && GetLastError() == ERROR_ALREADY_EXISTS)
    {
        CloseHandle(instanceMutex_);
        instanceMutex_ = nullptr;
        secondInstance_ = true;
        HandOverToFirstInstance();
        return;
    }
    TrayIcon1->SetVisible(true);

    SetPosition(poDesktopCenter);
    ListViewHost->SetReadOnly(true);
    ListViewHost->SetRowSelect(true);
    ListViewDevice->SetReadOnly(true);
    ListViewDevice->SetRowSelect(true);
    ComboBoxDiskLetter->SetItemIndex(-1);
    ComboBoxDiskLetter->SetStyle(csDropDownList);
    btnHostDel->SetEnabled(false);

    // The program's folder in the 260-unit field. The application object reports the program's path
    // within MAX_PATH, so the folder fits; one of MAX_PATH units would leave ExeDir empty, and every
    // data file and the Run value would then name a path relative to the working folder.
    const size_t folderLength = programFolder.size() < MAX_PATH ? programFolder.size() : 0;
    programFolder.copy(ExeDir, folderLength);
    ExeDir[folderLength] = L'\0';

    LoadPathList(this, std::wstring(ExeDir) + HostListFileName, ListViewHost);
    LoadPathList(this, std::wstring(ExeDir) + DeviceListFileName, ListViewDevice);
    LoadSettings(this, std::wstring(ExeDir) + SettingFileName);

    UpdateBackupButton(this);
    UpdateRestoreButton(this);

    // An interval of 0 never ticks.
    TimerGpioBtn->SetInterval(static_cast<unsigned>(DeviceConfig.BtnGpioVisitGapMilSec));
    TimerGpioBtn->SetEnabled(true);

    ScanRunning = false;
}

TMainForm::~TMainForm()
{
    DeleteCriticalSection(&ScanLock);
    if (instanceMutex_)
        CloseHandle(instanceMutex_);
}

void TMainForm::HandOverToFirstInstance()
{
    // Our own application window must not be the one found.
    const std::string title = Application->Title();
    SetWindowTextA(Application->Handle(), "");

    // Nothing is shown when the first instance's window is not found.
    HWND first = FindWindowA(kApplicationWindowClass, title.c_str());
    if (!first)
        return;
    if (IsIconic(first))
        ShowWindow(first, SW_RESTORE);
    else
        BringWindowToTop(first);
    SetForegroundWindow(first);
}

void TMainForm::TntFormCreate(TObject*)
{
    if (secondInstance_)
        return;

    TWinControl* const timesNewRoman[] = {
        ComboBoxLanguage,    PageControl1,     GroupBox1,         GroupBox2,
        GroupBox3,           GroupBox4,        ListViewHost,      ListViewDevice,
        btnBackup,           btnRestore,       btnHelp,           btnHostAdd,
        btnHostDel,          LabelDiskStatus,  LabelVersion,      CheckBoxAllExt,
        CheckBoxPictureExt,  CheckBoxAudioExt, CheckBoxVideoExt,  CheckBoxDataExt,
        CheckBoxCompressExt, CheckBoxImageExt, CheckBoxOthersExt,
    };
    for (TWinControl* control : timesNewRoman)
    {
        control->Font()->SetName(L"Times New Roman");
        if (control == PageControl1)
            PageControl1->Font()->SetSize(9);
    }

    // Applies the stored language and saves all settings.
    ComboBoxLanguageChange(ComboBoxLanguage);
}

void TMainForm::FormActivate(TObject*)
{
    PageControl1->SetActivePageIndex(0);
    ScanForDevice(this);
}

void TMainForm::FormClose(TObject*, TCloseAction&)
{
    SaveAllSettings(this);
}

void TMainForm::FormCanResize(TObject*, int&, int&, bool& Resize)
{
    Resize = false;
}

void TMainForm::WndProc(TMessage& Message)
{
    // Close-to-tray: the close box, Alt+F4, the system menu and WM_CLOSE from outside.
    if (Message.Msg == WM_CLOSE && CheckBoxClsToSysTray->Checked())
    {
        TrayIcon1->Minimize();
        Message.Result = 0;
        return;
    }
    TTntForm::WndProc(Message);
}

void TMainForm::Dispatch(TMessage& Message)
{
    if (Message.Msg == WM_DEVICECHANGE)
    {
        WMDeviceChange(this, Message);
        Message.Result = 0;
        return;
    }
    TTntForm::Dispatch(Message);
}

void TMainForm::RestoreClick(TObject*)
{
    TrayIcon1->Restore();
}

void TMainForm::CloseClick(TObject*)
{
    SaveAllSettings(this);
    // The process ends here, without the destructors: take the icon out of the notification area
    // so that no dead icon stays behind.
    TrayIcon1->SetVisible(false);
    ExitProcess(0);
}

void TMainForm::TntPopupMenu1Popup(TObject*)
{
    SetForegroundWindow(Handle());
}

void TMainForm::ComboBoxLanguageChange(TObject*)
{
    ApplyLanguage(this, LanguageFilePath(ExeDir, ComboBoxLanguage->ItemIndex()));
    SaveAllSettings(this);
}

void ApplyLanguage(TMainForm* form, const std::wstring& path)
{
    ApplyLanguageFile(path, DeviceMatched != 0, form->VersionText, form->Texts, *form);
}

void TMainForm::SetCaption(TLanguageCaption target, const std::wstring& caption)
{
    switch (target)
    {
    case TLanguageCaption::ListViewHostColumn0:
        ListViewHost->Columns()->Items(0)->SetCaption(caption);
        return;
    case TLanguageCaption::ListViewDeviceColumn0:
        ListViewDevice->Columns()->Items(0)->SetCaption(caption);
        return;
    default:
        break;
    }
    // The other targets are controls, in the order of TLanguageCaption.
    TWinControl* const controls[] = {
        TabSheet1,
        TabSheet2,
        TabSheet3,
        GroupBox1,
        GroupBox2,
        GroupBox3,
        GroupBox4,
        GroupBox5,
        nullptr,
        nullptr,
        btnBackup,
        btnRestore,
        btnHelp,
        btnHostAdd,
        btnHostDel,
        LabelDiskStatus,
        LabelVersion,
        CheckBoxAllExt,
        CheckBoxPictureExt,
        CheckBoxAudioExt,
        CheckBoxVideoExt,
        CheckBoxDataExt,
        CheckBoxCompressExt,
        CheckBoxImageExt,
        CheckBoxOthersExt,
        CheckBoxStartWithWindows,
        CheckBoxClsToSysTray,
    };
    static_assert(sizeof controls / sizeof controls[0] == size_t(TLanguageCaption::CheckBoxClsToSysTray) + 1,
                  "one control per caption target");
    controls[size_t(target)]->SetCaption(caption);
}
