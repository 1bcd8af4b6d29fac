// The real main window in the test program's own folder: its data folder BRKData is made afresh
// for each test (with a device configuration of its own caption, so that no other program of the
// prefix holds the single-instance mutex), and every message box and folder browser is answered.
#pragma once

#include "app/Main.h"
#include "tests/support/ConfigFiles.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <ostream>
#include <string>
#include <vector>

namespace apptest
{

// A message box that the window showed.
struct TShownBox
{
    std::wstring Text;
    std::wstring Caption;
    UINT Flags;
    bool PreCheckMarked; // the form's PreCheckBoxOpen while the box was open
};

// The caption (and so the mutex name) of the forms the tests create.
extern const char kTestCaption[];

using testsupport::ExeFolder;
using testsupport::ScrambledConfig;

// Setting.txt as the program writes it.
struct TSettingValues
{
    int AllExt = 1, PictureExt = 0, AudioExt = 0, VideoExt = 0, DataExt = 0, CompressExt = 0, ImageExt = 0,
        OthersExt = 0;
    std::string OthersExtString;
    int Language = 0;
    int StartupWithWindows = 0, ClsToSysTray = 0;
};
std::string SettingFileBytes(const TSettingValues& values);

// A path-list file: FF FE, then per entry the check mark and the path, each ending with LF.
struct TPathEntry
{
    bool Checked;
    std::wstring Path;
};
inline bool operator==(const TPathEntry& a, const TPathEntry& b)
{
    return a.Checked == b.Checked && a.Path == b.Path;
}
inline void PrintTo(const TPathEntry& e, std::ostream* os)
{
    *os << (e.Checked ? "[x] " : "[ ] ") << ::testing::PrintToString(e.Path);
}
std::string PathListBytes(const std::vector<TPathEntry>& entries);

// UTF-16 LE bytes of a text.
std::string Utf16Bytes(const std::wstring& text);

// The Run value under HKLM ...\Run in the 32-bit view; found false when it is missing.
struct TRunValue
{
    bool Found = false;
    DWORD Type = 0;
    std::wstring Data;
    DWORD Size = 0;
};
TRunValue ReadRunValue();
void DeleteRunValue();
bool RunKeyExists();
void CreateRunKey();

class MainFormTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Creates the window as the program does (constructor, then the creation handler).
    TMainForm* Start();
    // Destroys the window made by Start.
    void Stop();

    std::wstring DataPath(const std::wstring& relative) const { return DataDir + relative; }
    void WriteData(const std::wstring& relative, const std::string& bytes);
    std::string ReadData(const std::wstring& relative, bool* ok = nullptr) const;

    // Entries of a list view as (checked, caption).
    static std::vector<TPathEntry> Entries(TTntListView* list);
    static void AddEntry(TTntListView* list, const std::wstring& caption, bool checked);

    // The answer of the next folder browsers (empty optional: cancel), and what they were asked.
    std::vector<std::wstring> Browsed; // the description each browser showed
    std::wstring NextFolder;
    bool CancelBrowser = false;

    std::vector<TShownBox> Boxes;

    std::wstring DataDir; // ...\BRKData\ beside the test program
    TMainForm* Form = nullptr;
};

} // namespace apptest
