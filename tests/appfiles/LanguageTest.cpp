// Applying language files: what each key gives, the built-in texts, the labels that follow keys 18
// and 19, and files that are missing, empty, in another encoding or plain garbage.
#include "app/Language.h"

#include "tests/appfiles/FilesTestSupport.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <string>

using appfilestest::TCaptionRecorder;
using appfilestest::Utf16Le;

namespace
{

// Each test gets its own temporary folder and one texts/captions pair that Apply keeps writing
// into. A second Apply in the same test therefore sees what the first one left behind.
class LanguageFileTest : public ::testing::Test
{
protected:
    std::wstring Write(const std::string& bytes)
    {
        // Always the same file name, so each Write overwrites the file of the previous one.
        std::wstring path = dir_ / L"Language.ini";
        // A failed write is reported, but the path is still returned. The apply that follows then
        // reads a missing or stale file.
        EXPECT_TRUE(testsupport::WriteBytes(path, bytes));
        return path;
    }

    // The default version starts with a blank because it is appended straight to the version
    // label's text: key 19's built-in Version gives Version 0.0.0.55. deviceMatched false makes
    // the disk status label take key 18's text.
    bool Apply(const std::string& bytes, bool deviceMatched = false, const std::string& version = " 0.0.0.55")
    {
        return ApplyLanguageFile(Write(bytes), deviceMatched, version, texts_, captions_);
    }

    testsupport::TempDir dir_{L"lang"};
    TLanguageTexts texts_;
    TCaptionRecorder captions_;
};

// Key n of the design's list, counted from 1.
const appfilestest::TExpectedKey& KeyNumber(int n)
{
    // n runs from 1 to kExpectedKeyCount; 0 or anything above 61 reads outside the table.
    return appfilestest::kExpectedKeys[n - 1];
}

struct TextCase
{
    const char* name;
    std::wstring file;
    bool bom;
    // The TLanguageTexts member that the case reads after the file is applied.
    std::wstring TLanguageTexts::*entry;
    std::wstring expected;
};

TEST_F(LanguageFileTest, ValueOfOneKey)
{
    // 127 units is the longest value taken; 128 units fall back to the built-in text.
    const std::wstring v127(127, L'x'), v128(128, L'x');
    // The cases pin down the lookup's rules. The key matches without regard to ASCII case and must
    // meet = directly, and the value runs from = to the line end or a tab. A value wrapped whole
    // in (), [] or {} is refused, an empty value lets the next key be taken as the value, and a
    // key that follows the byte-order mark on the first line is not found.
    const TextCase cases[] = {
        {"byte-order mark glued to a first-line key", L"ErrTitle=Fehler\r\n", true, &TLanguageTexts::ErrTitle,
         L"Error"},
        {"byte-order mark, then a line break", L"\r\nErrTitle=Fehler\r\n", true, &TLanguageTexts::ErrTitle,
         L"Fehler"},
        {"byte-order mark, then a section line", L"[Deutsch]\r\nErrTitle=Fehler\r\n", true,
         &TLanguageTexts::ErrTitle, L"Fehler"},
        {"key in lower case", L"errtitle=Fehler\r\n", false, &TLanguageTexts::ErrTitle, L"Fehler"},
        {"blanks around =", L"ErrTitle = Fehler\r\n", false, &TLanguageTexts::ErrTitle, L"Error"},
        {"blanks inside and around the value stay", L"ErrTitle=  Schwerer Fehler \r\n", false,
         &TLanguageTexts::ErrTitle, L"  Schwerer Fehler "},
        {"tab ends the value", L"ErrTitle=Fehler\tmehr\r\n", false, &TLanguageTexts::ErrTitle, L"Fehler"},
        {"127 units are taken whole", L"ErrTitle=" + v127 + L"\r\n", false, &TLanguageTexts::ErrTitle, v127},
        {"128 units give the built-in text", L"ErrTitle=" + v128 + L"\r\n", false, &TLanguageTexts::ErrTitle,
         L"Error"},
        {"empty value takes the next key", L"ErrTitle=\r\nQuestionTitle=Frage\r\n", false,
         &TLanguageTexts::ErrTitle, L"QuestionTitle"},
        {"the key after an empty value still has its own value", L"ErrTitle=\r\nQuestionTitle=Frage\r\n",
         false, &TLanguageTexts::QuestionTitle, L"Frage"},
        {"empty value before a section line", L"ErrTitle=\r\n[Next]\r\n", false, &TLanguageTexts::ErrTitle,
         L"Error"},
        {"value in parentheses", L"ErrTitle=(Fehler)\r\n", false, &TLanguageTexts::ErrTitle, L"Error"},
        {"value in brackets", L"ErrTitle=[Fehler]\r\n", false, &TLanguageTexts::ErrTitle, L"Error"},
        {"value in braces", L"ErrTitle={Fehler}\r\n", false, &TLanguageTexts::ErrTitle, L"Error"},
        {"bracket inside a value is fine", L"ErrTitle=Fehler (schwer)\r\n", false, &TLanguageTexts::ErrTitle,
         L"Fehler (schwer)"},
        {"two lines with the key: the first counts", L"ErrTitle=Eins\r\nErrTitle=Zwei\r\n", false,
         &TLanguageTexts::ErrTitle, L"Eins"},
        {"key as the last token", L"QuestionTitle=Frage\r\nErrTitle", false, &TLanguageTexts::ErrTitle,
         L"Error"},
        {"LF-only line ends", L"LabelTimeLeft=Restzeit\nLabelTimeSpent=Dauer\n", false,
         &TLanguageTexts::LabelTimeSpent, L"Dauer"},
        {"non-ASCII value", L"ErrTitle=\u932F\u8AA4\r\n", false, &TLanguageTexts::ErrTitle, L"\u932F\u8AA4"},
        {"key with a non-ASCII letter folded is another key", L"\u00C9rrTitle=Fehler\r\n", false,
         &TLanguageTexts::ErrTitle, L"Error"},
    };
    for (const TextCase& c : cases)
    {
        // Fresh objects for each case, so a value from one case cannot hide a missing value in the
        // next. The version is empty because no case looks at the version label.
        TLanguageTexts texts;
        TCaptionRecorder captions;
        ASSERT_TRUE(ApplyLanguageFile(Write(Utf16Le(c.file, c.bom)), false, "", texts, captions)) << c.name;
        EXPECT_EQ(c.expected, texts.*c.entry) << c.name;
    }
}

TEST_F(LanguageFileTest, EmptyFileGivesEveryBuiltInText)
{
    // A zero-byte file still opens, so the result is true and every entry gets its built-in text.
    ASSERT_TRUE(Apply(""));
    int captionKeys = 0;
    for (int n = 1; n <= appfilestest::kExpectedKeyCount; ++n)
    {
        const appfilestest::TExpectedKey& key = KeyNumber(n);
        if (!key.Text)
        {
            ++captionKeys;
            // The status label is left out here because key 18's text replaces key 16's
            // afterwards; its final value is checked below.
            if (key.Caption != TLanguageCaption::LabelDiskStatus)
            {
                EXPECT_EQ(key.BuiltInText, captions_.Captions[key.Caption]) << "key " << n;
            }
        }
        else
            EXPECT_EQ(key.BuiltInText, texts_.*key.Text) << "key " << n;
    }
    // 26 caption keys plus 35 text keys make up the 61 keys of the table.
    EXPECT_EQ(26, captionKeys);
    // FileListSaved has no key, so applying a file leaves it empty.
    EXPECT_EQ(L"", texts_.FileListSaved);
    // The frames and the image box lose the blanks that the form resource gives them.
    EXPECT_EQ(L"Host", captions_.Captions[TLanguageCaption::GroupBox3]);
    EXPECT_EQ(L"USB Device", captions_.Captions[TLanguageCaption::GroupBox4]);
    EXPECT_EQ(L"Image: ISO, NRG", captions_.Captions[TLanguageCaption::CheckBoxImageExt]);
    EXPECT_EQ(L"You cannot select USB Device disk ", texts_.CannotSelSameDisk);
    EXPECT_EQ(L"Version 0.0.0.55", captions_.Captions[TLanguageCaption::LabelVersion]);
    // With deviceMatched false, the label ends with key 18's built-in text, which reads the same
    // as key 16's.
    EXPECT_EQ(L"Disk is not found.", captions_.Captions[TLanguageCaption::LabelDiskStatus]);
}

TEST_F(LanguageFileTest, EveryTextEntryIsFilledByExactlyOneKey)
{
    // Give every key a value of its own and check that each entry holds its key's value.
    std::wstring file = L"\r\n";
    // The file opens with an empty line because a key on the first line, right after the
    // byte-order mark, is not found. Key n gets "value n", so a swapped key shows up as a wrong
    // number.
    for (int n = 1; n <= appfilestest::kExpectedKeyCount; ++n)
        file += std::wstring(KeyNumber(n).Key) + L"=value " + std::to_wstring(n) + L"\r\n";
    ASSERT_TRUE(Apply(Utf16Le(file, true)));
    int textKeys = 0;
    for (int n = 1; n <= appfilestest::kExpectedKeyCount; ++n)
    {
        const appfilestest::TExpectedKey& key = KeyNumber(n);
        std::wstring expected = L"value " + std::to_wstring(n);
        if (!key.Text && key.Caption != TLanguageCaption::LabelDiskStatus)
        {
            EXPECT_EQ(expected, captions_.Captions[key.Caption]) << "key " << n;
        }
        if (key.Text)
        {
            ++textKeys;
            EXPECT_EQ(expected, texts_.*key.Text) << "key " << n;
        }
    }
    EXPECT_EQ(35, textKeys);
    EXPECT_EQ(L"", texts_.FileListSaved);
    // The version label is key 19's value with the version string appended.
    EXPECT_EQ(L"value 19 0.0.0.55", captions_.Captions[TLanguageCaption::LabelVersion]);
}

TEST_F(LanguageFileTest, KeysAreLookedUpInTableOrderAndTheStatusLabelFollowsTheScan)
{
    const std::wstring file =
        L"\r\nLabelDiskStatus.Caption=sechzehn\r\nLabelDiskStatus_Yes.Caption=gefunden\r\n"
        L"LabelDiskStatus_No.Caption=fehlt\r\nLabelVersion.Caption=Fassung\r\n";
    // Both device states: matched picks key 17's text for the status label, unmatched picks key
    // 18's.
    for (bool matched : {false, true})
    {
        TLanguageTexts texts;
        TCaptionRecorder captions;
        ASSERT_TRUE(ApplyLanguageFile(Write(Utf16Le(file, true)), matched, " 0.0.0.55", texts, captions));
        // 28 calls: one for each of the 26 caption keys, plus the status label set a second time
        // and the version label.
        ASSERT_EQ(28u, captions.Calls.size()) << "matched " << matched;
        // LabelDiskStatus is set twice in a row, so the order is checked as non-decreasing: the
        // enum values of successive calls must never go down.
        for (size_t i = 0; i + 1 < captions.Calls.size(); ++i)
            EXPECT_LE(static_cast<int>(captions.Calls[i].first),
                      static_cast<int>(captions.Calls[i + 1].first))
                << "call " << i << ", matched " << matched;
        // Key 16 shows first, then the entry of key 17 or 18 replaces it.
        EXPECT_EQ(L"sechzehn", captions.Calls[15].second);
        // Call 16 (counted from 0) follows key 16 directly, before any check box caption, and call
        // 17 sets the version label.
        EXPECT_EQ(TLanguageCaption::LabelDiskStatus, captions.Calls[16].first);
        EXPECT_EQ(matched ? L"gefunden" : L"fehlt", captions.Calls[16].second);
        EXPECT_EQ(TLanguageCaption::LabelVersion, captions.Calls[17].first);
        EXPECT_EQ(L"Fassung 0.0.0.55", captions.Calls[17].second);
    }
}

TEST_F(LanguageFileTest, KeyTwentyTwoMayBeSpelledEitherWay)
{
    // The table writes key 22 with a small b. All three spellings must reach the audio check box,
    // even though the value Ton has no line end after it.
    for (const wchar_t* key :
         {L"CheckboxAudioExt.Caption", L"CheckBoxAudioExt.Caption", L"CHECKBOXAUDIOEXT.CAPTION"})
    {
        TLanguageTexts texts;
        TCaptionRecorder captions;
        ApplyLanguageFile(Write(Utf16Le(std::wstring(key) + L"=Ton", false)), false, "", texts, captions);
        EXPECT_EQ(L"Ton", captions.Captions[TLanguageCaption::CheckBoxAudioExt]) << testsupport::Narrow(key);
    }
}

TEST_F(LanguageFileTest, FileThatCannotBeOpenedChangesNothing)
{
    // A first, successful apply sets ErrTitle. The recorded calls are then cleared, so only the
    // failing calls below could add any.
    ASSERT_TRUE(Apply(Utf16Le(L"\r\nErrTitle=Fehler\r\n", true)));
    captions_.Calls.clear();

    // A missing file, an empty path and a folder all fail to open. The result is false, no caption
    // is set, and the texts keep what the first apply gave, including the built-in QuestionTitle.
    EXPECT_FALSE(ApplyLanguageFile(dir_ / L"missing.ini", true, " 9.9.9.9", texts_, captions_));
    EXPECT_FALSE(ApplyLanguageFile(L"", true, " 9.9.9.9", texts_, captions_));
    EXPECT_FALSE(ApplyLanguageFile(dir_.Path(), true, " 9.9.9.9", texts_, captions_)) << "a folder";
    EXPECT_TRUE(captions_.Calls.empty());
    EXPECT_EQ(L"Fehler", texts_.ErrTitle);
    EXPECT_EQ(L"Question", texts_.QuestionTitle);
}

TEST_F(LanguageFileTest, StartUpWithoutFileLeavesEveryTextEmpty)
{
    // Built-in texts come only from a file that opens. With no file, the entries stay empty.
    EXPECT_FALSE(ApplyLanguageFile(dir_ / L"English.ini", false, " 0.0.0.55", texts_, captions_));
    EXPECT_TRUE(captions_.Calls.empty());
    EXPECT_EQ(L"", texts_.ErrTitle);
    EXPECT_EQ(L"", texts_.LabelDiskStatus_No);
    EXPECT_EQ(L"", texts_.CFW_Closebtn);
}

std::string BigEndian(std::string bytes)
{
    // Swaps each byte pair, so FF FE 0D 00 becomes FE FF 00 0D; an odd last byte stays where it
    // is.
    for (size_t i = 0; i + 1 < bytes.size(); i += 2)
        std::swap(bytes[i], bytes[i + 1]);
    return bytes;
}

TEST_F(LanguageFileTest, OtherEncodingsGiveTheBuiltInTexts)
{
    struct Encoding
    {
        const char* name;
        std::string bytes;
    };
    // None of these is UTF-16 LE, so no key is found and the built-in texts stay. The file still
    // opens, so the result is true.
    const Encoding encodings[] = {
        {"UTF-8 with BOM", "\xEF\xBB\xBF\r\nErrTitle=Fehler\r\nQuestionTitle=Frage\r\n"},
        {"ANSI", "ErrTitle=Fehler\r\nQuestionTitle=Frage\r\n"},
        {"UTF-16 BE with BOM", BigEndian(Utf16Le(L"\r\nErrTitle=Fehler\r\nQuestionTitle=Frage\r\n", true))},
    };
    for (const Encoding& e : encodings)
    {
        TLanguageTexts texts;
        TCaptionRecorder captions;
        ASSERT_TRUE(ApplyLanguageFile(Write(e.bytes), false, "", texts, captions)) << e.name;
        EXPECT_EQ(L"Error", texts.ErrTitle) << e.name;
        EXPECT_EQ(L"Question", texts.QuestionTitle) << e.name;
        EXPECT_EQ(L"File Backup", captions.Captions[TLanguageCaption::TabSheet1]) << e.name;
    }
}

TEST_F(LanguageFileTest, TruncatedFileKeepsWhatIsThere)
{
    // Cut inside the value, at an odd byte: the half unit reads as its low byte.
    std::string bytes = Utf16Le(L"\r\nQuestionTitle=Frage\r\nErrTitle=Fehler", true);
    // The text ends in F e h l e r. Dropping 5 bytes removes r and e (4 bytes) and the high byte
    // of l; the low byte left over still reads as l, which gives Fehl.
    bytes.resize(bytes.size() - 5);
    ASSERT_TRUE(Apply(bytes));
    EXPECT_EQ(L"Frage", texts_.QuestionTitle);
    EXPECT_EQ(L"Fehl", texts_.ErrTitle);
}

TEST_F(LanguageFileTest, GarbageAndHugeFilesNeverOverrun)
{
    // Seed 7 fixes the bytes so that a failure can be replayed. Lengths 1 and 3 leave half a unit
    // at the end.
    appfilestest::TBytes random(7);
    for (size_t length : {1u, 2u, 3u, 255u, 4096u, 65537u})
    {
        for (int round = 0; round < 4; ++round)
        {
            TLanguageTexts texts;
            TCaptionRecorder captions;
            ASSERT_TRUE(ApplyLanguageFile(Write(random.Next(length)), false, "", texts, captions))
                << "length " << length << " round " << round;
            // Whatever the bytes, a value never exceeds 127 units and all 28 caption calls still
            // happen.
            EXPECT_LT(texts.ErrTitle.size(), 128u) << "length " << length << " round " << round;
            EXPECT_EQ(28u, captions.Calls.size()) << "length " << length << " round " << round;
        }
    }
    // Several megabytes without one delimiter, then a real key: it is found, and the long token
    // before it is no value.
    std::wstring huge(3 * 1024 * 1024, L'A');
    // Each run of A is 3 Mi units, 6 MiB on disk. QuestionTitle keeping its built-in text shows
    // that nothing in the runs was taken as a key's value.
    ASSERT_TRUE(Apply(Utf16Le(huge + L"\r\nErrTitle=Fehler\r\n" + huge, true)));
    EXPECT_EQ(L"Fehler", texts_.ErrTitle);
    EXPECT_EQ(L"Question", texts_.QuestionTitle);
}

TEST(LanguageFilePath, ItemIndexChoosesTheFile)
{
    // The folder ends in a backslash, and the language subfolder is appended to it directly.
    const std::wstring dir = L"C:\\Program Files\\Brisko\\";
    const struct
    {
        int index;
        std::wstring path;
    } cases[] = {
        {-1, L""},
        {0, dir + L"BRKData\\Language\\English.ini"},
        {1, dir + L"BRKData\\Language\\Chinese_BIG5.ini"},
        {2, dir + L"BRKData\\Language\\Chinese_GB.ini"},
        {3, dir + L"BRKData\\Language\\Japenese.ini"},
        {4, dir + L"BRKData\\Language\\Russian.ini"},
        {5, dir + L"BRKData\\Language\\German.ini"},
        {6, L""},
        {1000, L""},
    };
    // Only indexes 0 to 5 name a file; -1, 6 and 1000 give an empty path.
    for (const auto& c : cases)
        EXPECT_EQ(c.path, LanguageFilePath(dir, c.index)) << "index " << c.index;
}

} // namespace
