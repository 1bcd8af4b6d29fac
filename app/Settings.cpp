// The settings file Setting.txt, the two path-list files Host.txt and Device.txt, and the
// start-with-Windows Run value.
#include "app/Main.h"

#include "device/IDEAccess.h"

#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace
{

// Value areas of the settings reader, terminator included.
const unsigned kNumberValueSize = 8;
const unsigned kExtValueSize = 128;

// The user's extensions may hold blanks and commas, so only "=" and line ends split them.
const char kExtDelimiters[] = "=\n\r";

// The Run value that makes Windows start the tray launcher at log-on. The key is opened in the
// 32-bit view, where the 32-bit program writes and where the uninstall deletes it.
const wchar_t kRunKey[] = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run\\";
const wchar_t kRunValueName[] = L"Zorvik_BRK";

struct TCheckBoxKey
{
    const char* Key;
    const char* Default;
    TTntCheckBox* TMainForm::*Box;
};

// The file-type boxes in the order in which they are written and read.
const TCheckBoxKey kFileTypeKeys[] = {
    {"AllExtChecked", "1", &TMainForm::CheckBoxAllExt},
    {"PictureExtChecked", "0", &TMainForm::CheckBoxPictureExt},
    {"AudioExtChecked", "0", &TMainForm::CheckBoxAudioExt},
    {"VideoExtChecked", "0", &TMainForm::CheckBoxVideoExt},
    {"DataExtChecked", "0", &TMainForm::CheckBoxDataExt},
    {"CompressExtChecked", "0", &TMainForm::CheckBoxCompressExt},
    {"ImageExtChecked", "0", &TMainForm::CheckBoxImageExt},
    {"OthersExtChecked", "0", &TMainForm::CheckBoxOthersExt},
};

std::wstring DataFilePath(TMainForm* form, const wchar_t* relativeName)
{
    return std::wstring(form->ExeDir) + relativeName;
}

// The whole of Setting.txt and a working copy of it: every lookup splits and upper-cases the text
// it searches, so each key gets a fresh copy.
class TSettingText
{
public:
    TSettingText(const char* pristine, char* work, size_t size)
        : pristine_(pristine), work_(work), size_(size)
    {
    }

    std::string Number(const char* keyName, const char* defaultText)
    {
        char key[32];
        std::strcpy(key, keyName);
        char value[kNumberValueSize];
        std::memcpy(work_, pristine_, size_);
        GetKeyValue(work_, key, defaultText, value, sizeof value);
        return value;
    }

    std::string String(const char* keyName)
    {
        char key[32];
        std::strcpy(key, keyName);
        char value[kExtValueSize];
        std::memcpy(work_, pristine_, size_);
        GetKeyString(work_, key, "", kExtDelimiters, value, sizeof value);
        return value;
    }

private:
    const char* pristine_;
    char* work_;
    size_t size_;
};

// True when the whole line is an integer: an optional sign and at least one decimal digit.
bool ParseCheckMark(const std::wstring& line, int& value)
{
    size_t i = 0;
    bool negative = false;
    if (i < line.size() && (line[i] == L'+' || line[i] == L'-'))
        negative = line[i++] == L'-';
    if (i == line.size())
        return false;
    int64_t number = 0;
    for (; i < line.size(); ++i)
    {
        if (line[i] < L'0' || line[i] > L'9')
            return false;
        if (number <= INT32_MAX)
            number = number * 10 + (line[i] - L'0');
    }
    value = number != 0 ? (negative ? -1 : 1) : 0;
    return true;
}

} // namespace

void SaveAllSettings(TMainForm* form)
{
    if (form->LoadingSettings)
        return;
    SavePathList(form, DataFilePath(form, HostListFileName), form->ListViewHost);
    SavePathList(form, DataFilePath(form, DeviceListFileName), form->ListViewDevice);
    SaveSettings(form, DataFilePath(form, SettingFileName));
}

void SaveSettings(TMainForm* form, const std::wstring& path)
{
    // Text mode: every line ends with CR LF.
    FILE* file = _wfopen(path.c_str(), L"wt");
    if (!file)
        return;
    std::fprintf(file, "[BackupFileType]\n");
    for (const TCheckBoxKey& entry : kFileTypeKeys)
        std::fprintf(file, "%s=%d\n", entry.Key, (form->*entry.Box)->Checked() ? 1 : 0);
    std::fprintf(file, "OthersExtString=%s\n", AnsiFromWide(form->edtOthersExt->Text()).c_str());
    std::fprintf(file, "\n");
    std::fprintf(file, "[LanguageType]\n");
    std::fprintf(file, "Language=%d\n", form->ComboBoxLanguage->ItemIndex());
    std::fprintf(file, "\n");
    std::fprintf(file, "[Option]\n");
    std::fprintf(file, "StartupWithWindows=%d\n", form->CheckBoxStartWithWindows->Checked() ? 1 : 0);
    std::fprintf(file, "ClsToSysTray=%d\n", form->CheckBoxClsToSysTray->Checked() ? 1 : 0);
    std::fclose(file);
}

void LoadSettings(TMainForm* form, const std::wstring& path)
{
    FILE* file = _wfopen(path.c_str(), L"rb");
    if (!file)
    {
        SetDefaultSettings(form);
        return;
    }
    int64_t length = -1;
    if (_fseeki64(file, 0, SEEK_END) == 0)
        length = _ftelli64(file);
    std::rewind(file);
    if (length < 0 || uint64_t(length) >= SIZE_MAX)
    {
        std::fclose(file);
        SetDefaultSettings(form);
        return;
    }
    // One byte beyond the file's bytes, never written, ends the text.
    size_t size = size_t(length) + 1;
    char* pristine = static_cast<char*>(std::calloc(size, 1));
    char* work = static_cast<char*>(std::calloc(size, 1));
    if (!pristine || !work)
    {
        std::free(pristine);
        std::free(work);
        std::fclose(file);
        SetDefaultSettings(form);
        return;
    }
    std::fread(pristine, 1, size - 1, file);
    std::fclose(file);

    // Each box is set at once, so that the file-type rules of its click handler run in this order.
    TSettingText text(pristine, work, size);
    form->LoadingSettings = true;
    for (const TCheckBoxKey& entry : kFileTypeKeys)
        (form->*entry.Box)->SetChecked(DecimalValue(text.Number(entry.Key, entry.Default).c_str()) != 0);
    form->edtOthersExt->SetText(WideFromAnsi(text.String("OthersExtString")));
    form->ComboBoxLanguage->SetItemIndex(DecimalValue(text.Number("Language", "0").c_str()));
    form->CheckBoxStartWithWindows->SetChecked(DecimalValue(text.Number("StartupWithWindows", "0").c_str()) !=
                                               0);
    form->CheckBoxClsToSysTray->SetChecked(DecimalValue(text.Number("ClsToSysTray", "0").c_str()) != 0);
    form->LoadingSettings = false;

    std::free(pristine);
    std::free(work);
}

void SetDefaultSettings(TMainForm* form)
{
    form->CheckBoxAllExt->SetChecked(true);
    form->CheckBoxPictureExt->SetChecked(false);
    form->CheckBoxAudioExt->SetChecked(false);
    form->CheckBoxVideoExt->SetChecked(false);
    form->CheckBoxDataExt->SetChecked(false);
    form->CheckBoxCompressExt->SetChecked(false);
    form->CheckBoxImageExt->SetChecked(false);
    form->CheckBoxOthersExt->SetChecked(false);
    form->edtOthersExt->SetText(L"");
    form->ComboBoxLanguage->SetItemIndex(0);
}

void SavePathList(TMainForm*, const std::wstring& path, TTntListView* list)
{
    int count = list->Items()->Count();
    FILE* file = _wfopen(path.c_str(), L"wb");
    if (!file)
        return;
    std::wstring text = L"\xFEFF";
    for (int i = 0; i < count; ++i)
    {
        TTntListItem* item = list->Items()->Item(i);
        text += item->Checked() ? L"1\n" : L"0\n";
        text += item->Caption();
        text += L'\n';
    }
    // UTF-16 little-endian, as wchar_t is on Windows.
    std::fwrite(text.data(), sizeof(wchar_t), text.size(), file);
    std::fclose(file);
}

void LoadPathList(TMainForm*, const std::wstring& path, TTntListView* list)
{
    FILE* probe = _wfopen(path.c_str(), L"rb");
    if (!probe)
    {
        list->Items()->Clear();
        return;
    }
    std::fclose(probe);

    TTntStringList lines;
    lines.LoadFromFile(path);
    for (int i = 0; i + 1 < lines.Count(); i += 2)
    {
        int checkMark = 0;
        if (!ParseCheckMark(lines[i], checkMark))
            continue;
        TTntListItem* item = list->Items()->Add();
        item->SetCaption(lines[i + 1]);
        item->SetChecked(checkMark != 0);
    }
}

void TMainForm::CheckBoxStartWithWindowsClick(TObject*)
{
    std::wstring data = L"\"" + std::wstring(ExeDir) + TrayLauncherFileName + L"\"";
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kRunKey, 0, KEY_WRITE | KEY_WOW64_32KEY, &key) == ERROR_SUCCESS)
    {
        if (CheckBoxStartWithWindows->Checked())
            RegSetValueExW(key, kRunValueName, 0, REG_SZ, reinterpret_cast<const BYTE*>(data.c_str()),
                           DWORD((data.size() + 1) * sizeof(wchar_t)));
        else
            RegDeleteValueW(key, kRunValueName);
        RegCloseKey(key);
    }
    SaveAllSettings(this);
}

void TMainForm::CheckBoxClsToSysTrayClick(TObject*)
{
    SaveAllSettings(this);
}
