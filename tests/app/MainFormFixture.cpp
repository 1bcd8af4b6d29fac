/*
 * Builds the main-window fixture and the helpers its tests share. A global environment creates the
 * application and the copy window once for the whole program. SetUp makes a fresh BRKData folder
 * with a scrambled configuration carrying the test caption and an empty English language file, and
 * clears the Run value. It also hooks the user prompts, so message boxes are recorded in Boxes and
 * folder browsers are answered from NextFolder and CancelBrowser. Start recreates the form and
 * gives the copy window a new job host for it; Stop deletes the form. The free functions build
 * expected file bytes and read or change the Run value in the 32-bit registry view.
 */
#include "tests/app/MainFormFixture.h"

#include "app/CopyJobHost.h"
#include "app/DeviceConfig.h"
#include "backup/CopyFileWindow.h"

#include <cstdio>

namespace apptest
{

const char kTestCaption[] = "Brisko main window test";

namespace
{

const wchar_t kRunKey[] = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run";
const wchar_t kRunValueName[] = L"Zorvik_BRK";

// The application and the copy window live for the whole test program, as in the program.
class TApplicationEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        Application->Initialize();
        // The copy window is owned by the application and reused by every test; Start only points
        // its job host at the current form.
        CopyFileForm = new TCopyFileForm(Application);
    }
};

::testing::Environment* const kEnvironment = ::testing::AddGlobalTestEnvironment(new TApplicationEnvironment);

} // namespace

std::string SettingFileBytes(const TSettingValues& v)
{
    char text[1024];
    std::snprintf(text, sizeof text,
                  "[BackupFileType]\r\nAllExtChecked=%d\r\nPictureExtChecked=%d\r\nAudioExtChecked=%d\r\n"
                  "VideoExtChecked=%d\r\nDataExtChecked=%d\r\nCompressExtChecked=%d\r\nImageExtChecked=%d\r\n"
                  "OthersExtChecked=%d\r\nOthersExtString=%s\r\n\r\n[LanguageType]\r\nLanguage=%d\r\n\r\n"
                  "[Option]\r\nStartupWithWindows=%d\r\nClsToSysTray=%d\r\n",
                  v.AllExt, v.PictureExt, v.AudioExt, v.VideoExt, v.DataExt, v.CompressExt, v.ImageExt,
                  v.OthersExt, v.OthersExtString.c_str(), v.Language, v.StartupWithWindows, v.ClsToSysTray);
    return text;
}

std::string Utf16Bytes(const std::wstring& text)
{
    // The wchar_t units are copied as raw bytes, two per unit and low byte first on Windows. "AB"
    // therefore gives 41 00 42 00, with no byte-order mark added.
    return std::string(reinterpret_cast<const char*>(text.data()), text.size() * sizeof(wchar_t));
}

std::string PathListBytes(const std::vector<TPathEntry>& entries)
{
    // The text starts with the byte-order mark, then each entry as check mark and path with a line
    // feed after each. {true, "C:\a\"} adds "1\nC:\a\\n".
    std::wstring text = L"\xFEFF";
    for (const TPathEntry& entry : entries)
        text += (entry.Checked ? L"1\n" : L"0\n") + entry.Path + L"\n";
    return Utf16Bytes(text);
}

TRunValue ReadRunValue()
{
    TRunValue value;
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kRunKey, 0, KEY_READ | KEY_WOW64_32KEY, &key) != ERROR_SUCCESS)
        return value;
    wchar_t data[2048] = {};
    // The size is in bytes and leaves one wchar_t spare, so the zeroed buffer stays terminated
    // even when the stored data has no terminator. Size then reports the byte count actually read.
    DWORD size = sizeof data - sizeof(wchar_t);
    if (RegQueryValueExW(key, kRunValueName, nullptr, &value.Type, reinterpret_cast<BYTE*>(data), &size) ==
        ERROR_SUCCESS)
    {
        value.Found = true;
        value.Size = size;
        value.Data = data;
    }
    RegCloseKey(key);
    return value;
}

void DeleteRunValue()
{
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kRunKey, 0, KEY_WRITE | KEY_WOW64_32KEY, &key) == ERROR_SUCCESS)
    {
        RegDeleteValueW(key, kRunValueName);
        RegCloseKey(key);
    }
}

bool RunKeyExists()
{
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kRunKey, 0, KEY_READ | KEY_WOW64_32KEY, &key) != ERROR_SUCCESS)
        return false;
    RegCloseKey(key);
    return true;
}

void CreateRunKey()
{
    HKEY key = nullptr;
    if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, kRunKey, 0, nullptr, 0, KEY_WRITE | KEY_WOW64_32KEY, nullptr,
                        &key, nullptr) == ERROR_SUCCESS)
        RegCloseKey(key);
}

void MainFormTest::SetUp()
{
    DataDir = ExeFolder() + L"BRKData\\";
    testsupport::RemoveTree(DataDir);
    ASSERT_TRUE(testsupport::MakeFolders(DataDir + L"Language\\"));
    WriteData(L"qconfig.inis", ScrambledConfig(std::string("MainFormCaption=") + kTestCaption + "\r\n"));
    // An empty language file gives every key its built-in English text.
    WriteData(L"Language\\English.ini", "");
    // A Run value left by an earlier test or run would otherwise be seen by this test.
    DeleteRunValue();

    UserPrompts().MessageW = [this](HWND, const std::wstring& text, const std::wstring& caption, UINT flags)
    {
        // Form is null until Start, so boxes shown before a form exists are recorded as unmarked.
        Boxes.push_back({text, caption, flags, Form && Form->PreCheckBoxOpen});
        return IDOK;
    };
    UserPrompts().MessageA = [this](HWND, const std::string& text, const std::string& caption, UINT flags)
    {
        // ANSI boxes are stored widened and never marked, since this hook does not look at the
        // form.
        Boxes.push_back({testsupport::Widen(text), testsupport::Widen(caption), flags, false});
        return IDOK;
    };
    UserPrompts().SelectDirectory =
        [this](const std::wstring& caption, const std::wstring&, std::wstring& directory)
    {
        Browsed.push_back(caption);
        if (CancelBrowser)
            return false;
        // With CancelBrowser false, every browser returns NextFolder as it stands, even an empty
        // one.
        directory = NextFolder;
        return true;
    };
    UserPrompts().PopupMenu = [](TTntPopupMenu&, int, int) { return -1; };
}

void MainFormTest::TearDown()
{
    Stop();
    // The hooks hold this fixture through this, so they are cleared before the fixture goes away.
    UserPrompts() = {};
    DeleteRunValue();
    testsupport::RemoveTree(DataDir);
}

TMainForm* MainFormTest::Start()
{
    Stop();
    Form = new TMainForm(Application);
    MainForm = Form;
    // The creation handler runs only when the form does not report itself a second instance.
    if (!Form->IsSecondInstance())
        Form->DoCreate();
    static TMainWindowJobHost* host = nullptr;
    // One job host is kept across Start calls: the previous one is deleted and a new one is made
    // for the new form.
    delete host;
    host = new TMainWindowJobHost(Form);
    CopyFileForm->JobHost = host;
    return Form;
}

void MainFormTest::Stop()
{
    // Stop may run with no form, as in the first Start, and leaves both pointers null.
    delete Form;
    Form = nullptr;
    MainForm = nullptr;
}

void MainFormTest::WriteData(const std::wstring& relative, const std::string& bytes)
{
    ASSERT_TRUE(testsupport::WriteBytes(DataDir + relative, bytes)) << testsupport::Narrow(relative);
}

std::string MainFormTest::ReadData(const std::wstring& relative, bool* ok) const
{
    return testsupport::ReadBytes(DataDir + relative, ok);
}

std::vector<TPathEntry> MainFormTest::Entries(TTntListView* list)
{
    std::vector<TPathEntry> entries;
    for (int i = 0; i < list->Items()->Count(); ++i)
        entries.push_back({list->Items()->Item(i)->Checked(), list->Items()->Item(i)->Caption()});
    return entries;
}

void MainFormTest::AddEntry(TTntListView* list, const std::wstring& caption, bool checked)
{
    TTntListItem* item = list->Items()->Add();
    item->SetCaption(caption);
    item->SetChecked(checked);
}

} // namespace apptest
