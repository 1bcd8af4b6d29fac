// The device configuration file: defaults, each key's rules, the 32-byte blocks of the stored
// form, the scrambler, and files of any content.
#include "app/DeviceConfig.h"

#include "tests/appfiles/FilesTestSupport.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

using appfilestest::StoredConfig;

namespace
{

class DeviceConfigTest : public ::testing::Test
{
protected:
    // Reads a configuration whose stored file holds exactly these bytes.
    TDeviceConfig ReadStored(const std::string& stored)
    {
        std::wstring path = dir_ / L"BRKData\\qconfig.inis";
        EXPECT_TRUE(testsupport::WriteBytes(path, stored));
        TDeviceConfig config;
        ReadDeviceConfig(config, path.c_str());
        return config;
    }

    TDeviceConfig ReadPlain(const std::string& plain) { return ReadStored(StoredConfig(plain)); }

    testsupport::TempDir dir_{L"cfg"};
};

// name labels each failure; the defaults are model "NO", "#" for all five patterns, GPIO 9 active
// low, a 300 ms gap and the built-in caption.
void ExpectDefaults(const TDeviceConfig& config, const char* name)
{
    EXPECT_EQ("NO", config.Model) << name;
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ("#", config.FwVer[i]) << name << ", FwVer" << i;
    EXPECT_EQ(9, config.BtnGpioNumber) << name;
    EXPECT_EQ(0, config.BtnGpioHighActive) << name;
    EXPECT_EQ(300, config.BtnGpioVisitGapMilSec) << name;
    EXPECT_EQ("Zorvik Brisko", config.MainFormCaption) << name;
}

// ReadDeviceConfig resets every field even when the file is missing, so the values left in missing
// do not survive.
TEST_F(DeviceConfigTest, MissingOrEmptyFileGivesTheDefaults)
{
    TDeviceConfig missing;
    missing.Model = "ALL";
    missing.MainFormCaption = "left over";
    ReadDeviceConfig(missing, (dir_ / L"none.inis").c_str());
    ExpectDefaults(missing, "no file");
    ExpectDefaults(ReadStored(""), "empty file");
    ExpectDefaults(ReadPlain("[Device]\r\n; nothing here\r\n"), "no key in the text");
    // A text saved as UTF-16 ends at the zero byte after its first character.
    ExpectDefaults(ReadPlain(appfilestest::Utf16Le(L"Model=ALL\r\nMainFormCaption=Wide\r\n", true)),
                   "UTF-16 text");

    // A folder in place of the file reads like a missing file.
    TDeviceConfig folder;
    ReadDeviceConfig(folder, dir_.Path().c_str());
    ExpectDefaults(folder, "a folder in place of the file");
}

// A file with every key sets each field, text fields as written and number fields parsed.
TEST_F(DeviceConfigTest, FullFileSetsEveryField)
{
    TDeviceConfig config =
        ReadPlain("[Device]\r\nModel=919\r\nFwVer0=01\r\nFwVer1=2#\r\nFwVer2=###\r\nFwVer3=\r\n"
                  "FwVer4=0\r\nBtnGpioNumber=12\r\nBtnGpioHighActive=1\r\n"
                  "BtnGpioVisitGapMilSec=250\r\nMainFormCaption=Brisko Station 2\r\n");
    EXPECT_EQ("919", config.Model);
    EXPECT_EQ("01", config.FwVer[0]);
    EXPECT_EQ("2#", config.FwVer[1]);
    EXPECT_EQ("###", config.FwVer[2]);
    // An empty value takes the next token, the next line's key.
    EXPECT_EQ("FwVer4", config.FwVer[3]);
    EXPECT_EQ("0", config.FwVer[4]);
    EXPECT_EQ(12, config.BtnGpioNumber);
    EXPECT_EQ(1, config.BtnGpioHighActive);
    EXPECT_EQ(250, config.BtnGpioVisitGapMilSec);
    EXPECT_EQ("Brisko Station 2", config.MainFormCaption);
}

// Pairs a plain file with an accessor that returns one field as text, so text and number fields
// share one table.
struct FieldCase
{
    const char* name;
    std::string plain;
    std::string (*field)(const TDeviceConfig&);
    std::string expected;
};

std::string Model(const TDeviceConfig& c)
{
    return c.Model;
}
std::string FwVer0(const TDeviceConfig& c)
{
    return c.FwVer[0];
}
std::string Caption(const TDeviceConfig& c)
{
    return c.MainFormCaption;
}
// Numbers are compared as text through to_string, so -5 is expected as "-5".
std::string GpioNumber(const TDeviceConfig& c)
{
    return std::to_string(c.BtnGpioNumber);
}
std::string Interval(const TDeviceConfig& c)
{
    return std::to_string(c.BtnGpioVisitGapMilSec);
}

// Model is upper-cased and ends at a comma, a 7-character limit applies to model and patterns, 63
// to the caption, and an 8-digit interval falls back to 300; in the last case the search takes the
// value "Model" on the first line as the key and returns the next token, the second line's key,
// upper-cased to "MODEL".
TEST_F(DeviceConfigTest, OneField)
{
    const FieldCase cases[] = {
        {"model in lower case", "model=all\n", Model, "ALL"},
        {"model of mixed case with blanks around =", "MoDeL = 946\n", Model, "946"},
        {"model ends at a comma", "Model=941U,946\n", Model, "941U"},
        {"model of 7 characters", "Model=ABCDEFG\n", Model, "ABCDEFG"},
        {"model of 8 characters", "Model=ABCDEFGH\n", Model, "NO"},
        {"model in parentheses is taken", "Model=(946)\n", Model, "(946)"},
        {"model: the first line counts", "Model=946\nModel=ALL\n", Model, "946"},
        {"pattern of 7 characters", "FwVer0=1234567\n", FwVer0, "1234567"},
        {"pattern of 8 characters", "FwVer0=12345678\n", FwVer0, "#"},
        {"pattern keeps its case", "FwVer0=ab#\n", FwVer0, "ab#"},
        {"caption with a comma", "MainFormCaption=Zorvik Brisko, Home\n", Caption, "Zorvik Brisko"},
        {"caption with a blank before =", "MainFormCaption =Other\n", Caption, "Zorvik Brisko"},
        {"caption with a blank after =", "MainFormCaption= Other\n", Caption, " Other"},
        {"caption of 63 characters", "MainFormCaption=" + std::string(63, 'c') + "\n", Caption,
         std::string(63, 'c')},
        {"caption of 64 characters", "MainFormCaption=" + std::string(64, 'c') + "\n", Caption,
         "Zorvik Brisko"},
        {"caption in brackets", "MainFormCaption=[Brisko]\n", Caption, "Zorvik Brisko"},
        {"caption in lower-case key", "mainformcaption=Brisko\n", Caption, "Brisko"},
        {"caption line without line end", "MainFormCaption=Brisko", Caption, "Brisko"},
        {"number with trailing letters", "BtnGpioNumber=12x\n", GpioNumber, "12"},
        {"number without digits", "BtnGpioNumber=x\n", GpioNumber, "0"},
        {"negative number", "BtnGpioNumber=-5\n", GpioNumber, "-5"},
        {"number with plus sign", "BtnGpioNumber=+7\n", GpioNumber, "7"},
        {"interval of 7 digits", "BtnGpioVisitGapMilSec=1000000\n", Interval, "1000000"},
        {"interval of 8 digits", "BtnGpioVisitGapMilSec=10000000\n", Interval, "300"},
        {"interval 0", "BtnGpioVisitGapMilSec=0\n", Interval, "0"},
        {"a value equal to the key counts as the key", "FwVer1=Model\nModel=946\n", Model, "MODEL"},
    };
    for (const FieldCase& c : cases)
        EXPECT_EQ(c.expected, c.field(ReadPlain(c.plain))) << c.name;
}

TEST_F(DeviceConfigTest, StoredFileIsReadAsWhole32ByteBlocks)
{
    // A stored file of 40 bytes is read as 64: the 24 missing bytes count as zero bytes of the stored form
    // and descramble into the scrambling stream at those positions.
    const std::string plain = "Model=ALL\nFwVer0=12#\nBtnGpioNumber=5\n\n\n\n";
    ASSERT_EQ(40u, plain.size());
    std::string stored64 = StoredConfig(plain);
    ASSERT_EQ(64u, stored64.size());

    // Only the first 40 stored bytes are on disk, yet all three keys in them are read.
    TDeviceConfig config = ReadStored(stored64.substr(0, 40));
    EXPECT_EQ("ALL", config.Model);
    EXPECT_EQ("12#", config.FwVer[0]);
    EXPECT_EQ(5, config.BtnGpioNumber);

    // Padding with 24 zero bytes and descrambling shows what the reader sees past the file's end:
    // the plain text, then the stream bytes at positions 40 to 63.
    std::string padded = stored64.substr(0, 40) + std::string(24, '\0');
    std::string text(64, '\0');
    DescrambleConfig(padded.data(), &text[0], 64);
    EXPECT_EQ(plain, text.substr(0, 40));
    // ScrambleStream(64) is the stored form of 64 zero bytes, so its tail is what descrambled zero
    // padding gives.
    EXPECT_EQ(appfilestest::ScrambleStream(64).substr(40), text.substr(40));
}

TEST_F(DeviceConfigTest, StreamBitsOfTheMissingBytesFollowAnUnendedLastLine)
{
    // The stored file ends inside the caption line: the reader goes on into the stream bytes of the
    // rest of the block, up to their first delimiter or NUL.
    const std::string plain = "Model=ALL\nFwVer0=12\nMainFormCaption=Tail";
    ASSERT_EQ(40u, plain.size());
    TDeviceConfig config = ReadStored(StoredConfig(plain).substr(0, 40));

    std::string stream = appfilestest::ScrambleStream(64).substr(40);
    // The delimiters are '=', ',', tab, LF, CR and NUL; the explicit length 6 keeps the NUL in the
    // set.
    std::string tail = stream.substr(0, stream.find_first_of(std::string("=,\t\n\r\0", 6)));
    ASSERT_FALSE(tail.empty()) << "the case needs a stream that does not start with a delimiter";
    std::string expected = "Tail" + tail;
    // A caption that reaches 64 characters falls back to the default, as a too-long caption in the
    // file does.
    if (expected.size() >= 64)
        expected = "Zorvik Brisko";
    EXPECT_EQ(expected, config.MainFormCaption);
    EXPECT_EQ("ALL", config.Model);
}

TEST_F(DeviceConfigTest, PlainTextIsNotAStoredFile)
{
    // A plain text put in place of the stored file descrambles into noise: the defaults hold.
    ExpectDefaults(ReadStored("Model=ALL\r\nMainFormCaption=Plain\r\n"), "plain text on disk");
}

TEST(DescrambleConfig, IsItsOwnInverse)
{
    // Random bytes from seed 3 repeat on every run; the lengths include 0, partial blocks and many
    // blocks.
    appfilestest::TBytes random(3);
    for (unsigned length : {0u, 4u, 32u, 40u, 64u, 1000u, 4096u})
    {
        std::string plain = random.Next(length);
        std::string stored(length, '\0'), back(length, '\0');
        DescrambleConfig(plain.data(), &stored[0], length);
        DescrambleConfig(stored.data(), &back[0], length);
        EXPECT_EQ(plain, back) << "length " << length;
        // From 32 bytes on the scrambled form must differ from the input; shorter lengths are only
        // checked for the round trip.
        if (length >= 32)
        {
            EXPECT_NE(plain, stored) << "length " << length;
        }
    }
}

// Seven bytes are one whole 4-byte word and three left over; the last three destination bytes keep
// their old values.
TEST(DescrambleConfig, LeavesBytesPastTheLastWholeWordAlone)
{
    const char source[7] = {1, 2, 3, 4, 5, 6, 7};
    char destination[7] = {'a', 'b', 'c', 'd', 'e', 'f', 'g'};
    DescrambleConfig(source, destination, 7);
    EXPECT_EQ('e', destination[4]);
    EXPECT_EQ('f', destination[5]);
    EXPECT_EQ('g', destination[6]);
}

TEST(DescrambleConfig, StreamNeverFadesToZero)
{
    // Zero bytes scramble into the stream itself: a stream that fell to zero would leave the
    // plain text readable on disk.
    const unsigned length = 64 * 1024;
    std::string stream = appfilestest::ScrambleStream(length);
    // Every 32-byte block of a 64 KiB stream is checked, not just the first.
    for (unsigned block = 0; block < length; block += 32)
        ASSERT_NE(std::string(32, '\0'), stream.substr(block, 32)) << "block at " << block;
}

// A number is an optional sign then digits, with no leading blank and no double sign; anything
// else gives 0, "007" gives 7, and results past the int32 range stay at INT32_MAX or INT32_MIN.
TEST(DecimalValue, LeadingSignedDigitsClampedToTheInt32Range)
{
    // The value areas of the files hold at most 7 digits; a longer number must still neither wrap
    // nor overflow.
    struct
    {
        const char* text;
        int32_t expected;
    } const cases[] = {
        {"2147483647", INT32_MAX},
        {"2147483648", INT32_MAX},
        {"99999999999999999999", INT32_MAX},
        {"-2147483648", INT32_MIN},
        {"-2147483649", INT32_MIN},
        {"-99999999999999999999", INT32_MIN},
        {"+2147483648", INT32_MAX},
        {"", 0},
        {"-", 0},
        {" 5", 0},
        {"--5", 0},
        {"007", 7},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.expected, DecimalValue(c.text)) << "\"" << c.text << "\"";
}

TEST_F(DeviceConfigTest, AnyFileContentStaysWithinTheFields)
{
    // Seed 11 repeats the same noise each run; lengths 31 and 33 fall on either side of a 32-byte
    // block.
    appfilestest::TBytes random(11);
    for (size_t length : {1u, 31u, 33u, 255u, 4096u})
    {
        for (int round = 0; round < 8; ++round)
        {
            // Raw noise, and noise scrambled so that the reader sees it as plain text.
            for (bool scramble : {false, true})
            {
                std::string bytes = random.Next(length);
                TDeviceConfig config = scramble ? ReadPlain(bytes) : ReadStored(bytes);
                const std::string name = "length " + std::to_string(length) + " round " +
                                         std::to_string(round) + (scramble ? " plain" : " stored");
                // Whatever the bytes, no field may reach its length limit: under 8 for model and
                // patterns, under 64 for the caption.
                EXPECT_LT(config.Model.size(), 8u) << name;
                for (const std::string& pattern : config.FwVer)
                    EXPECT_LT(pattern.size(), 8u) << name;
                EXPECT_LT(config.MainFormCaption.size(), 64u) << name;
            }
        }
    }
    // Many megabytes with the real keys far behind the start.
    std::string huge(6 * 1024 * 1024, 'x');
    // Six MiB of one unbroken token come before the real keys, which must still be found, the
    // model upper-cased.
    TDeviceConfig config = ReadPlain(huge + "\nModel=all\nMainFormCaption=Far away\n");
    EXPECT_EQ("ALL", config.Model);
    EXPECT_EQ("Far away", config.MainFormCaption);
}

} // namespace
