// The data folder as the build makes it: the default settings, the stored device configuration
// and the six language files.
#include "app/DeviceConfig.h"
#include "app/Language.h"

#include "tests/appfiles/FilesTestSupport.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace
{

// Both folders come from the build as wide string macros. Names are appended to them directly, so
// each must end in a separator.
const std::wstring kDataDir = BRISKO_DATA_DIR_W;
const std::wstring kSourceDir = BRISKO_SOURCE_DIR_W;

TEST(ShippedData, DefaultSettingsFileIsTheOneTheProgramWrites)
{
    const std::string expected = "[BackupFileType]\r\n"
                                 "AllExtChecked=1\r\n"
                                 "PictureExtChecked=0\r\n"
                                 "AudioExtChecked=0\r\n"
                                 "VideoExtChecked=0\r\n"
                                 "DataExtChecked=0\r\n"
                                 "CompressExtChecked=0\r\n"
                                 "ImageExtChecked=0\r\n"
                                 "OthersExtChecked=0\r\n"
                                 "OthersExtString=\r\n"
                                 "\r\n"
                                 "[LanguageType]\r\n"
                                 "Language=0\r\n"
                                 "\r\n"
                                 "[Option]\r\n"
                                 "StartupWithWindows=0\r\n"
                                 "ClsToSysTray=0\r\n";
    bool ok = false;
    std::string bytes = testsupport::ReadBytes(kDataDir + L"Setting.txt", &ok);
    ASSERT_TRUE(ok);
    // 271 bytes across 17 CRLF lines. A file with LF-only line ends would be 254 bytes and fail
    // here before the content comparison.
    EXPECT_EQ(271u, bytes.size());
    EXPECT_EQ(expected, bytes);
}

TEST(ShippedData, DeviceConfigurationReadsAsItsPlainText)
{
    bool ok = false;
    std::string stored = testsupport::ReadBytes(kDataDir + L"qconfig.inis", &ok);
    ASSERT_TRUE(ok);
    std::string plain = testsupport::ReadBytes(kSourceDir + L"data\\qconfig.txt", &ok);
    ASSERT_TRUE(ok);
    // The stored file must be whole 32-byte blocks, the same padding that StoredConfig builds.
    ASSERT_EQ(0u, stored.size() % 32);
    ASSERT_GE(stored.size(), plain.size());

    std::string text(stored.size(), '\0');
    DescrambleConfig(stored.data(), &text[0], static_cast<unsigned>(stored.size()));
    EXPECT_EQ(plain, text.substr(0, plain.size()));
    // The bytes after the plain text must descramble to zero bytes, which is the padding.
    EXPECT_EQ(std::string(stored.size() - plain.size(), '\0'), text.substr(plain.size()));

    TDeviceConfig config;
    // Reads the same stored file through the program's own parser; the values below are what it
    // must yield.
    ReadDeviceConfig(config, (kDataDir + L"qconfig.inis").c_str());
    EXPECT_EQ("919", config.Model);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ("#", config.FwVer[i]) << "FwVer" << i;
    EXPECT_EQ("0", config.FwVer[4]);
    EXPECT_EQ(9, config.BtnGpioNumber);
    EXPECT_EQ(0, config.BtnGpioHighActive);
    EXPECT_EQ(300, config.BtnGpioVisitGapMilSec);
    EXPECT_EQ("Zorvik Brisko", config.MainFormCaption);
}

// The key=value lines of a language file, read line by line, apart from the program's lookup.
std::map<std::wstring, std::wstring> LinesOf(const std::wstring& text, std::wstring& firstLine)
{
    std::map<std::wstring, std::wstring> lines;
    size_t start = 0;
    bool first = true;
    while (start < text.size())
    {
        size_t end = text.find(L"\r\n", start);
        if (end == std::wstring::npos)
            end = text.size();
        std::wstring line = text.substr(start, end - start);
        // After the last line this lands past the end, which ends the loop.
        start = end + 2;
        if (first)
        {
            firstLine = line;
            first = false;
            continue;
        }
        size_t equals = line.find(L'=');
        if (equals == std::wstring::npos)
            continue;
        std::wstring key = line.substr(0, equals);
        EXPECT_EQ(0u, lines.count(key)) << testsupport::Narrow(key) << " twice";
        lines[key] = line.substr(equals + 1);
    }
    return lines;
}

TEST(ShippedData, EveryLanguageFileTranslatesEveryKey)
{
    using appfilestest::kExpectedKeyCount;
    using appfilestest::kExpectedKeys;
    const wchar_t* const files[] = {L"English.ini",  L"Chinese_BIG5.ini", L"Chinese_GB.ini",
                                    L"Japenese.ini", L"Russian.ini",      L"German.ini"};
    for (int language = 0; language < 6; ++language)
    {
        const std::string name = testsupport::Narrow(files[language]);
        bool ok = false;
        std::string bytes = testsupport::ReadBytes(kDataDir + L"Language\\" + files[language], &ok);
        ASSERT_TRUE(ok) << name;
        ASSERT_GE(bytes.size(), 2u) << name;
        // Each shipped file must be UTF-16 LE with a byte-order mark, the only encoding the lookup
        // takes keys from.
        ASSERT_EQ("\xFF\xFE", bytes.substr(0, 2)) << name << ": UTF-16 LE with byte-order mark";
        ASSERT_EQ(0u, bytes.size() % 2) << name;
        // The bytes after the mark are read as wchar_t, which relies on a 16-bit wchar_t as on
        // Windows.
        std::wstring text(reinterpret_cast<const wchar_t*>(bytes.data() + 2), (bytes.size() - 2) / 2);

        std::wstring firstLine;
        std::map<std::wstring, std::wstring> lines = LinesOf(text, firstLine);
        // A key on the first line would be missed by the lookup, since it follows the byte-order
        // mark.
        EXPECT_EQ(std::wstring::npos, firstLine.find(L'=')) << name << ": the first line must not be a key";
        // Exactly 61 distinct key lines, one for each key in the table.
        EXPECT_EQ(static_cast<size_t>(kExpectedKeyCount), lines.size()) << name;

        TLanguageTexts texts;
        appfilestest::TCaptionRecorder captions;
        ASSERT_TRUE(ApplyLanguageFile(kDataDir + L"Language\\" + files[language], false, "", texts, captions))
            << name;
        int translated = 0;
        for (int n = 1; n <= kExpectedKeyCount; ++n)
        {
            const appfilestest::TExpectedKey& key = kExpectedKeys[n - 1];
            ASSERT_EQ(1u, lines.count(key.Key)) << name << ": key " << n << " missing";
            const std::wstring& line = lines[key.Key];
            std::wstring applied;
            if (key.Text)
                applied = texts.*key.Text;
            else if (key.Caption == TLanguageCaption::LabelDiskStatus)
                applied = captions.Calls[15].second; // key 16, before key 18 replaces it
            else
                applied = captions.Captions[key.Caption];
            // The lookup takes exactly the line's value: no value is mistaken for a key, none is
            // too long or refused.
            EXPECT_EQ(line, applied) << name << ": key " << n;
            if (language == 0)
            {
                // English.ini must hold exactly the built-in texts.
                EXPECT_EQ(key.BuiltInText, line) << name << ": key " << n;
            }
            else if (line != key.BuiltInText)
                ++translated;
        }
        // Only a few texts read the same in another language (Version, Pause, the extension lists).
        if (language != 0)
        {
            // At least 50 of the 61 texts must differ from their English ones.
            EXPECT_GE(translated, 50) << name << ": too many English texts";
        }
        // The drive letter follows this text directly in its message.
        EXPECT_EQ(L' ', texts.CannotSelSameDisk.back()) << name;
    }
}

} // namespace
