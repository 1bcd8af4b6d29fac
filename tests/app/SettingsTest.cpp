// Setting.txt, Host.txt and Device.txt as the real main window writes and reads them, and the
// start-with-Windows Run value.
#include "tests/app/MainFormFixture.h"

#include <gtest/gtest.h>

using namespace apptest;
using testsupport::Narrow;

namespace
{

// The file-type boxes, the extension text, the language and the options as they stand now.
TSettingValues ControlValues(TMainForm* f)
{
    // Each field takes the control's current state; ItemIndex is -1 when no language is selected,
    // and that value is stored as is.
    TSettingValues v;
    v.AllExt = f->CheckBoxAllExt->Checked();
    v.PictureExt = f->CheckBoxPictureExt->Checked();
    v.AudioExt = f->CheckBoxAudioExt->Checked();
    v.VideoExt = f->CheckBoxVideoExt->Checked();
    v.DataExt = f->CheckBoxDataExt->Checked();
    v.CompressExt = f->CheckBoxCompressExt->Checked();
    v.ImageExt = f->CheckBoxImageExt->Checked();
    v.OthersExt = f->CheckBoxOthersExt->Checked();
    v.OthersExtString = Narrow(f->edtOthersExt->Text());
    v.Language = f->ComboBoxLanguage->ItemIndex();
    v.StartupWithWindows = f->CheckBoxStartWithWindows->Checked();
    v.ClsToSysTray = f->CheckBoxClsToSysTray->Checked();
    return v;
}

// Turns each byte into two upper-case hex digits and a blank, so a failed byte comparison prints
// readably; "\xFF\xFE" gives "FF FE ".
std::string Hex(const std::string& bytes)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string hex;
    for (unsigned char c : bytes)
    {
        // The high nibble comes first: 0x3A gives '3' then 'A'.
        hex += digits[c >> 4];
        hex += digits[c & 15];
        hex += ' ';
    }
    return hex;
}

} // namespace

// A start with no data files fills the controls with the defaults and saves them at once: a
// Setting.txt of 271 bytes, and Host.txt and Device.txt holding only the UTF-16 byte-order mark of
// an empty list.
TEST_F(MainFormTest, WithoutDataFilesTheFirstStartWritesTheDefaults)
{
    TMainForm* f = Start();

    EXPECT_EQ(SettingFileBytes(TSettingValues()), SettingFileBytes(ControlValues(f)));
    std::string setting = ReadData(L"Setting.txt");
    EXPECT_EQ(271u, setting.size());
    EXPECT_EQ(SettingFileBytes(TSettingValues()), setting);
    EXPECT_EQ("\xFF\xFE", ReadData(L"Host.txt"));
    EXPECT_EQ("\xFF\xFE", ReadData(L"Device.txt"));
    EXPECT_EQ(0, f->ListViewHost->Items()->Count());
    EXPECT_EQ(0, f->ListViewDevice->Items()->Count());
}

// Each case sets the controls, saves and checks the file bytes, then starts a new form that loads
// them; both its controls and the file that start rewrites must match the saved values.
TEST_F(MainFormTest, SavedChoicesLoadBackUnchanged)
{
    struct Case
    {
        const char* name;
        TSettingValues values;
    };
    // make starts from the default values and applies one lambda, so each case states only what
    // differs from the defaults.
    auto make = [](auto change)
    {
        TSettingValues v;
        change(v);
        return v;
    };
    const Case cases[] = {
        {"pictures and audio",
         make([](TSettingValues& v) { v.AllExt = 0, v.PictureExt = 1, v.AudioExt = 1; })},
        {"every group", make(
                            [](TSettingValues& v)
                            {
                                v.AllExt = 0, v.PictureExt = v.AudioExt = v.VideoExt = v.DataExt =
                                                  v.CompressExt = v.ImageExt = 1;
                                v.OthersExt = 1, v.OthersExtString = "mp3 ogg";
                            })},
        {"own extensions with blanks and commas",
         make([](TSettingValues& v)
              { v.AllExt = 0, v.OthersExt = 1, v.OthersExtString = " mp3, ogg;flac"; })},
        {"an extension text kept while all files are chosen",
         make([](TSettingValues& v) { v.OthersExtString = "raw"; })},
        {"German", make([](TSettingValues& v) { v.Language = 5; })},
        {"no language selected", make([](TSettingValues& v) { v.Language = -1; })},
        {"close to tray", make([](TSettingValues& v) { v.ClsToSysTray = 1; })},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        TMainForm* f = Start();
        const TSettingValues& v = c.values;
        // Groups first: checking one clears "all files".
        f->CheckBoxPictureExt->SetChecked(v.PictureExt);
        f->CheckBoxAudioExt->SetChecked(v.AudioExt);
        f->CheckBoxVideoExt->SetChecked(v.VideoExt);
        f->CheckBoxDataExt->SetChecked(v.DataExt);
        f->CheckBoxCompressExt->SetChecked(v.CompressExt);
        f->CheckBoxImageExt->SetChecked(v.ImageExt);
        f->CheckBoxOthersExt->SetChecked(v.OthersExt);
        f->edtOthersExt->SetText(testsupport::Widen(v.OthersExtString));
        // Index -1 leaves the combo box without a selection, which is stored as Language=-1 and
        // loaded back the same way.
        f->ComboBoxLanguage->SetItemIndex(v.Language);
        f->CheckBoxClsToSysTray->SetChecked(v.ClsToSysTray);
        SaveAllSettings(f);
        EXPECT_EQ(SettingFileBytes(v), ReadData(L"Setting.txt"));

        // The new start reads the Setting.txt just written by SaveAllSettings.
        f = Start();
        EXPECT_EQ(SettingFileBytes(v), SettingFileBytes(ControlValues(f)));
        EXPECT_EQ(SettingFileBytes(v), ReadData(L"Setting.txt")) << "as the start-up saves it again";
        // Stopping the form and removing Setting.txt lets the next case start from the defaults.
        Stop();
        testsupport::RemoveTree(DataPath(L"Setting.txt"));
    }
}

// Each case writes a raw Setting.txt, starts the form and compares the loaded controls with
// defaults changed as listed; the start then saves them back in the program's own format.
TEST_F(MainFormTest, SettingsLoadAsTheKeyLookupFindsThem)
{
    // 127 bytes is the longest extension text that loads; one byte more, 128, leaves the default.
    const std::string ext127(127, 'a');
    struct Case
    {
        const char* name;
        std::string file;
        TSettingValues expected;
    };
    auto make = [](auto change)
    {
        TSettingValues v;
        change(v);
        return v;
    };
    const TSettingValues defaults;
    // Values longer than 7 characters, such as "-0000001", leave the key's default; numbers take
    // their leading signed digits, so "2x" gives 2, while "x" leaves the default and an index past
    // the list, 9, becomes -1; the first of two equal keys wins; keys match in any case, section
    // and order, with LF or CR alone as line ends; an empty value takes the next token, here the
    // key "Language"; a zero byte ends the text, so a UTF-16 file and the binary bytes give the
    // defaults.
    const Case cases[] = {
        {"an empty file", "", defaults},
        {"pictures beside all files", "AllExtChecked=1\r\nPictureExtChecked=1\r\n",
         make([](TSettingValues& v) { v.AllExt = 0, v.PictureExt = 1; })},
        {"all eight file types off",
         "AllExtChecked=0\r\nPictureExtChecked=0\r\nAudioExtChecked=0\r\n"
         "VideoExtChecked=0\r\nDataExtChecked=0\r\nCompressExtChecked=0\r\n"
         "ImageExtChecked=0\r\nOthersExtChecked=0\r\n",
         defaults},
        {"a value of 7 characters", "PictureExtChecked=-000001\r\n",
         make([](TSettingValues& v) { v.AllExt = 0, v.PictureExt = 1; })},
        {"a value of 8 characters takes the default", "PictureExtChecked=-0000001\r\n", defaults},
        {"AllExtChecked=-0000000 takes the default", "AllExtChecked=-0000000\r\n", defaults},
        {"Language=2x", "Language=2x\r\n", make([](TSettingValues& v) { v.Language = 2; })},
        {"Language=3", "Language=3\r\n", make([](TSettingValues& v) { v.Language = 3; })},
        {"Language=x", "Language=x\r\n", defaults},
        {"a language index out of range", "Language=9\r\n", make([](TSettingValues& v) { v.Language = -1; })},
        {"two Language lines", "Language=4\r\nLanguage=1\r\n",
         make([](TSettingValues& v) { v.Language = 4; })},
        {"keys in lower case, in another order, under other sections",
         "[Option]\r\nlanguage=1\r\n[Other]\r\nclstosystray=1\r\nvideoextchecked=1\r\n",
         make([](TSettingValues& v) { v.Language = 1, v.ClsToSysTray = 1, v.AllExt = 0, v.VideoExt = 1; })},
        {"line ends of LF alone", "DataExtChecked=1\nLanguage=5\n",
         make([](TSettingValues& v) { v.AllExt = 0, v.DataExt = 1, v.Language = 5; })},
        {"line ends of CR alone", "DataExtChecked=1\rLanguage=5\r",
         make([](TSettingValues& v) { v.AllExt = 0, v.DataExt = 1, v.Language = 5; })},
        {"blanks around the equals sign", "ImageExtChecked = 1\r\n",
         make([](TSettingValues& v) { v.AllExt = 0, v.ImageExt = 1; })},
        {"own extensions with their leading blank", "OthersExtString= mp3, ogg\r\n",
         make([](TSettingValues& v) { v.OthersExtString = " mp3, ogg"; })},
        {"own extensions of 127 bytes", "OthersExtString=" + ext127 + "\r\n",
         make([&](TSettingValues& v) { v.OthersExtString = ext127; })},
        {"own extensions of 128 bytes", "OthersExtString=" + ext127 + "b\r\n", defaults},
        {"own extensions beginning with a bracket", "OthersExtString=(mp3)\r\n", defaults},
        {"an empty extension value takes the next token", "OthersExtString=\r\nLanguage=3\r\n",
         make([](TSettingValues& v) { v.OthersExtString = "Language", v.Language = 3; })},
        {"a file as written, with an empty extension value", SettingFileBytes(defaults), defaults},
        {"text after a zero byte is not read", std::string("Language=1\r\n\0PictureExtChecked=1\r\n", 34),
         make([](TSettingValues& v) { v.Language = 1; })},
        {"a file saved as UTF-16", Utf16Bytes(L"PictureExtChecked=1\r\nLanguage=4\r\n"), defaults},
        {"binary bytes", std::string("\x01\xFF\xFE=\x80\x81=,\t\r\n==\xC3", 14), defaults},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Setting.txt is overwritten for every case, so nothing the previous start saved carries
        // over.
        WriteData(L"Setting.txt", c.file);
        TMainForm* f = Start();
        EXPECT_EQ(SettingFileBytes(c.expected), SettingFileBytes(ControlValues(f)));
        // Whatever was accepted is written back as the full canonical file: "Language=2x" comes
        // back as SettingFileBytes with Language=2.
        EXPECT_EQ(SettingFileBytes(c.expected), ReadData(L"Setting.txt")) << "saved again at the start";
    }
}

// The edit box holds UTF-16 text, but OthersExtString is stored as narrow bytes converted through
// the ANSI code page of the process.
TEST_F(MainFormTest, OwnExtensionsAreStoredInTheAnsiCodePage)
{
    TMainForm* f = Start();
    const std::wstring text = L"mp3,\x4E2D\x6587,\x00E9t\x00E9";
    f->CheckBoxOthersExt->SetChecked(true);
    f->edtOthersExt->SetText(text);
    SaveAllSettings(f);

    // The prefix's ANSI code page is Windows-1252: the Chinese characters have no form there and
    // become its default character, the accented letters its single bytes E9.
    ASSERT_EQ(1252u, GetACP()) << "the expected bytes are those of code page 1252";
    TSettingValues expected;
    expected.AllExt = 0, expected.OthersExt = 1, expected.OthersExtString = "mp3,??,\xE9t\xE9";
    EXPECT_EQ(SettingFileBytes(expected), ReadData(L"Setting.txt"));
}

// Host.txt is little-endian UTF-16 behind a byte-order mark, with the check mark and the path each
// on its own line ended by a line feed alone.
TEST_F(MainFormTest, HostListIsWrittenAsUtf16WithByteOrderMark)
{
    TMainForm* f = Start();
    AddEntry(f->ListViewHost, L"C:\\Data\\", true);
    SaveAllSettings(f);
    // The hex form compares exact bytes, so a CR LF line end or a missing byte-order mark would
    // show in the printout.
    EXPECT_EQ("FF FE 31 00 0A 00 43 00 3A 00 5C 00 44 00 61 00 74 00 61 00 5C 00 0A 00 ",
              Hex(ReadData(L"Host.txt")));

    // The second path holds two CJK characters and a surrogate pair, which must be written
    // unchanged as UTF-16 units.
    AddEntry(f->ListViewHost, L"D:\\\x5199\x771F\\\xD83D\xDCF7\\", false);
    // Device entries go to Device.txt in the same format, independently of the host list.
    AddEntry(f->ListViewDevice, L"E:\\Backup\\C\\Data\\", false);
    SaveAllSettings(f);
    EXPECT_EQ(PathListBytes({{true, L"C:\\Data\\"}, {false, L"D:\\\x5199\x771F\\\xD83D\xDCF7\\"}}),
              ReadData(L"Host.txt"));
    EXPECT_EQ(PathListBytes({{false, L"E:\\Backup\\C\\Data\\"}}), ReadData(L"Device.txt"));

    // Every UTF-16 character survives a save and a load.
    f = Start();
    EXPECT_EQ((std::vector<TPathEntry>{{true, L"C:\\Data\\"}, {false, L"D:\\\x5199\x771F\\\xD83D\xDCF7\\"}}),
              Entries(f->ListViewHost));
    EXPECT_EQ((std::vector<TPathEntry>{{false, L"E:\\Backup\\C\\Data\\"}}), Entries(f->ListViewDevice));
}

// Each file goes to both Host.txt and Device.txt; lines are read in pairs, a check mark that must
// parse entirely as an integer, where any nonzero value means checked, then a path.
TEST_F(MainFormTest, PathListsLoadInPairsOfCheckMarkAndPath)
{
    struct Case
    {
        const char* name;
        std::string file;
        std::vector<TPathEntry> expected;
    };
    // A failed pair is dropped without shifting the pairs after it; an empty first line pairs with
    // "1" and fails, leaving the path alone and ignored; ANSI text, UTF-8 and big-endian UTF-16
    // are decoded; a zero character or binary bytes end the reading.
    const Case cases[] = {
        {"only the byte-order mark", "\xFF\xFE", {}},
        {"an empty file", "", {}},
        {"a pair whose check mark is no integer is skipped",
         Utf16Bytes(L"\xFEFF"
                    L"1\nC:\\a\\\nx\nD:\\b\\\n"),
         {{true, L"C:\\a\\"}}},
        {"a last line without its partner is ignored",
         Utf16Bytes(L"\xFEFF"
                    L"0\nC:\\a\\\n1\n"),
         {{false, L"C:\\a\\"}}},
        {"CR LF line ends",
         Utf16Bytes(L"\xFEFF"
                    L"1\r\nC:\\a\\\r\n0\r\nD:\\\r\n"),
         {{true, L"C:\\a\\"}, {false, L"D:\\"}}},
        {"signed and other numbers",
         Utf16Bytes(L"\xFEFF"
                    L"-1\nC:\\a\\\n+0\nC:\\b\\\n7\nC:\\c\\\n"),
         {{true, L"C:\\a\\"}, {false, L"C:\\b\\"}, {true, L"C:\\c\\"}}},
        {"a check mark with a blank is no integer",
         Utf16Bytes(L"\xFEFF"
                    L"1 \nC:\\a\\\n1\nC:\\b\\\n"),
         {{true, L"C:\\b\\"}}},
        {"an empty line counts as a line", Utf16Bytes(L"\xFEFF\n1\nC:\\a\\\n"), {}},
        {"ANSI text without a byte-order mark", "1\r\nC:\\ansi\\\r\n", {{true, L"C:\\ansi\\"}}},
        {"UTF-8 with its byte-order mark",
         "\xEF\xBB\xBF"
         "1\nC:\\\xC3\x9C\\\n",
         {{true, L"C:\\\x00DC\\"}}},
        {"UTF-16 big-endian",
         std::string("\xFE\xFF\0"
                     "1\0\n\0C\0:\0\\\0\n",
                     14),
         {{true, L"C:\\"}}},
        {"a zero character ends the text",
         Utf16Bytes(std::wstring(L"\xFEFF"
                                 L"1\nC:\\a\\\n\0"
                                 L"1\nC:\\b\\\n",
                                 18)),
         {{true, L"C:\\a\\"}}},
        {"binary bytes", std::string("\x01\x02\x03\xFF\xFE\x00\x0A", 7), {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        WriteData(L"Host.txt", c.file);
        WriteData(L"Device.txt", c.file);
        TMainForm* f = Start();
        EXPECT_EQ(c.expected, Entries(f->ListViewHost));
        EXPECT_EQ(c.expected, Entries(f->ListViewDevice));
        // Only Host.txt is compared; the start rewrites it from the loaded list, so rejected pairs
        // and other encodings are gone from the file.
        EXPECT_EQ(PathListBytes(c.expected), ReadData(L"Host.txt"))
            << "rewritten in the program's own format";
    }
}

TEST_F(MainFormTest, APathListFileFarLargerThanAnyListLoadsAsAnEmptyList)
{
    // One entry, then zero bytes up to the size: a file of 16 MiB and one byte, and one of
    // hundreds of MB, which the 32-bit program could not hold.
    const std::string entry = PathListBytes({{true, L"C:\\a\\"}});
    // The host file is one byte over 16 MiB and the device file 400 million bytes; even the valid
    // entry at their start is dropped, and both load as empty lists.
    ASSERT_TRUE(testsupport::WriteBytesPadded(DataPath(L"Host.txt"), entry, 16 * 1024 * 1024 + 1));
    ASSERT_TRUE(testsupport::WriteBytesPadded(DataPath(L"Device.txt"), entry, 400LL * 1000 * 1000));
    TMainForm* f = Start();
    EXPECT_TRUE(Entries(f->ListViewHost).empty());
    EXPECT_TRUE(Entries(f->ListViewDevice).empty());
    EXPECT_TRUE(Boxes.empty()) << "nothing is reported";
    EXPECT_EQ("\xFF\xFE", ReadData(L"Host.txt"))
        << "the start-up saves the lists in the program's own format";
    EXPECT_EQ("\xFF\xFE", ReadData(L"Device.txt"));
}

// Checking the box writes the Run value at once as a REG_SZ holding the quoted executable path and
// saves Setting.txt; unchecking deletes the value and saves again.
TEST_F(MainFormTest, StartWithWindowsWritesAndDeletesTheRunValue)
{
    CreateRunKey();
    TMainForm* f = Start();
    const std::wstring data = L"\"" + ExeFolder() + L"QX_BRKTray.exe\"";

    f->CheckBoxStartWithWindows->SetChecked(true);
    TRunValue value = ReadRunValue();
    ASSERT_TRUE(value.Found);
    EXPECT_EQ(DWORD(REG_SZ), value.Type);
    EXPECT_EQ(data, value.Data);
    // The size counts UTF-16 bytes with the terminating zero: a path text of 30 characters gives
    // 62.
    EXPECT_EQ(DWORD(2 * data.size() + 2), value.Size);
    TSettingValues on;
    on.StartupWithWindows = 1;
    EXPECT_EQ(SettingFileBytes(on), ReadData(L"Setting.txt"));

    f->CheckBoxStartWithWindows->SetChecked(false);
    EXPECT_FALSE(ReadRunValue().Found);
    EXPECT_EQ(SettingFileBytes(TSettingValues()), ReadData(L"Setting.txt"));

    // Unchecking without a value only saves.
    f->CheckBoxStartWithWindows->SetChecked(true);
    // The value is removed behind the form's back, so the uncheck finds nothing to delete, and
    // Setting.txt is removed so that the save it still makes shows as a new file.
    DeleteRunValue();
    testsupport::RemoveTree(DataPath(L"Setting.txt"));
    f->CheckBoxStartWithWindows->SetChecked(false);
    EXPECT_FALSE(ReadRunValue().Found);
    EXPECT_EQ(SettingFileBytes(TSettingValues()), ReadData(L"Setting.txt"));
}

// A stored choice of start with Windows checks the box at start and writes the Run value with this
// program's path, leaving Setting.txt unchanged.
TEST_F(MainFormTest, AStoredStartWithWindowsChoiceWritesTheRunValueAgainAtStart)
{
    CreateRunKey();
    TSettingValues on;
    on.StartupWithWindows = 1;
    WriteData(L"Setting.txt", SettingFileBytes(on));
    TMainForm* f = Start();
    EXPECT_TRUE(f->CheckBoxStartWithWindows->Checked());
    TRunValue value = ReadRunValue();
    EXPECT_TRUE(value.Found);
    EXPECT_EQ(L"\"" + ExeFolder() + L"QX_BRKTray.exe\"", value.Data);
    EXPECT_EQ(SettingFileBytes(on), ReadData(L"Setting.txt"));
}

// A Run value with another path is written under the 32-bit registry view; a start with the option
// off leaves its data as it was.
TEST_F(MainFormTest, AStartWithTheOptionOffLeavesAnExistingRunValue)
{
    CreateRunKey();
    HKEY key = nullptr;
    ASSERT_EQ(ERROR_SUCCESS,
              RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run", 0,
                            KEY_WRITE | KEY_WOW64_32KEY, &key));
    const wchar_t old[] = L"\"X:\\old\\QX_BRKTray.exe\"";
    // sizeof old includes the terminating zero, as the registry size of a REG_SZ expects.
    RegSetValueExW(key, L"Zorvik_BRK", 0, REG_SZ, reinterpret_cast<const BYTE*>(old), sizeof old);
    RegCloseKey(key);

    Start();
    EXPECT_EQ(old, ReadRunValue().Data);
}

TEST_F(MainFormTest, TheRunKeyIsNeverCreated)
{
    CreateRunKey();
    HKEY key = nullptr;
    // values starts at 1, so a key that cannot be opened also leads to the skip below.
    DWORD values = 1;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run", 0,
                      KEY_READ | KEY_WOW64_32KEY, &key) == ERROR_SUCCESS)
    {
        RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &values, nullptr, nullptr,
                         nullptr, nullptr);
        RegCloseKey(key);
    }
    // Only a key that holds nothing but ours may be taken away for this.
    if (values != 0)
        GTEST_SKIP() << "the 32-bit Run key holds other values";
    // The key is deleted only when it holds no values, and it is created again at the end of the
    // test.
    ASSERT_EQ(ERROR_SUCCESS,
              RegDeleteKeyExW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run",
                              KEY_WOW64_32KEY, 0));

    TMainForm* f = Start();
    f->CheckBoxStartWithWindows->SetChecked(true);
    // Checking the box with the key gone creates no key, yet the save still happens.
    EXPECT_FALSE(RunKeyExists());
    TSettingValues on;
    on.StartupWithWindows = 1;
    EXPECT_EQ(SettingFileBytes(on), ReadData(L"Setting.txt")) << "the choice is saved all the same";
    CreateRunKey();
}
