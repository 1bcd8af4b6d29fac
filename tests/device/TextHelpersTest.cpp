// Key=value lookup, token splitting and ASCII case folding.
#include "device/IDEAccess.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{

// Chooses which of the three lookup functions RunLookup calls for a table row.
enum class Member
{
    Value,  // GetKeyValue, the fixed delimiters
    String, // GetKeyString with the case's delimiters
    Wide    // GetKeyStringW with the case's delimiters
};

// One row of the lookup table: the text and key are copied into writable buffers before the call,
// outSize is the size handed to the function, and expected is what the output must read
// afterwards.
struct LookupCase
{
    const char* name;
    Member member;
    const char* text;
    const char* key;
    const char* delimiters; // unused for GetKeyValue
    unsigned outSize;
    const char* expected;
};

// Default passed to every call in the table, so an expected of kDefault means the lookup missed
// the key or refused the value it found.
const char kDefault[] = "DEF";

// Worked rows: "1234567" plus its terminator fills 8 units, while "12345678" would need 9 and
// gives the default. In "A=B\nB=C\n" the first token equal to B is the value of A, so the token
// after it, the key B of the next line, is returned. With delimiters "=\n\r" the empty value of
// OthersExtString is skipped over, the next token is "[LanguageType]", and its bracket gets it
// refused.
const LookupCase kLookupCases[] = {
    {"empty text", Member::Value, "", "Model", "", 8, kDefault},
    {"delimiters only", Member::Value, " =,\t\r\n  ", "Model", "", 8, kDefault},
    {"delimiters only, caller's set", Member::String, "==\r\n", "Model", "=\r\n", 8, kDefault},
    {"key is last token", Member::Value, "FwVer0=12\r\nModel", "Model", "", 8, kDefault},
    {"lower-case key with blanks around =", Member::Value, "model = 946\r\n", "Model", "", 8, "946"},
    {"blank before = does not match without blank delimiter", Member::String,
     "MainFormCaption =Zorvik Brisko\r\n", "MainFormCaption", "=,\t\n\r", 64, kDefault},
    {"value cut at comma, blanks kept", Member::String, "MainFormCaption=Zorvik Brisko, Ltd\r\n",
     "MainFormCaption", "=,\t\n\r", 64, "Zorvik Brisko"},
    {"7 characters fit in 8", Member::Value, "FwVer0=1234567\r\n", "FwVer0", "", 8, "1234567"},
    {"8 characters do not fit in 8", Member::Value, "FwVer0=12345678\r\n", "FwVer0", "", 8, kDefault},
    {"empty value takes section line, refused", Member::String,
     "OthersExtString=\r\n\r\n[LanguageType]\r\nLanguage=1\r\n", "OthersExtString", "=\n\r", 128, kDefault},
    {"bracket value kept by GetKeyValue", Member::Value, "Model=(946)\r\n", "Model", "", 8, "(946)"},
    {"( refused by GetKeyString", Member::String, "Model=(946)\r\n", "Model", "=\r\n", 8, kDefault},
    {"[ refused by GetKeyString", Member::String, "Model=[946]\r\n", "Model", "=\r\n", 8, kDefault},
    {"{ refused by GetKeyString", Member::String, "Model={946}\r\n", "Model", "=\r\n", 8, kDefault},
    {"( refused by GetKeyStringW", Member::Wide, "Title=(x)\r\n", "Title", "=\t\r\n", 128, kDefault},
    {"A=B / B=C: B finds the value of A", Member::Value, "A=B\nB=C\n", "B", "", 8, "B"},
    {"first match wins", Member::Value, "Language=1\r\nLanguage=2\r\n", "Language", "", 8, "1"},
    {"value keeps its case", Member::String, "ErrTitle=Fehler\r\n", "errtitle", "=\t\n\r", 128, "Fehler"},
    {"wide: blanks around = stay in the tokens", Member::Wide, "ErrTitle = Fehler\r\n", "ERRTITLE", "=\t\r\n",
     128, kDefault},
    {"wide lookup, blanks are part of tokens", Member::Wide, "ErrTitle=Fehler\r\n", "errtitle", "=\t\r\n",
     128, "Fehler"},
};

// Goes through unsigned char so bytes from 0x80 up become U+0080 to U+00FF instead of being
// sign-extended.
std::wstring Widen(const char* s)
{
    std::wstring w;
    for (; *s; ++s)
        w.push_back(static_cast<unsigned char>(*s));
    return w;
}

// Works on copies because the lookups write into text and key, as KeyAndTokensAreUpperCasedInPlace
// shows, so the table's string literals are never modified.
std::string RunLookup(const LookupCase& c, const std::string& textIn)
{
    std::vector<char> text(textIn.begin(), textIn.end());
    text.push_back(0);
    std::vector<char> key(c.key, c.key + std::strlen(c.key) + 1);
    // The 16 spare units and the '#' fill make any unit the call leaves unwritten show up in the
    // returned string.
    std::vector<char> out(c.outSize + 16, '#');
    if (c.member == Member::Value)
    {
        GetKeyValue(text.data(), key.data(), kDefault, out.data(), c.outSize);
        return out.data();
    }
    if (c.member == Member::String)
    {
        GetKeyString(text.data(), key.data(), kDefault, c.delimiters, out.data(), c.outSize);
        return out.data();
    }
    // &wtext[0] and &wkey[0] give writable buffers for the in-place changes; the default and the
    // delimiters are only read.
    std::wstring wtext = Widen(textIn.c_str()), wkey = Widen(c.key), wdef = Widen(kDefault),
                 wdelims = Widen(c.delimiters);
    std::vector<wchar_t> wout(c.outSize + 16, L'#');
    GetKeyStringW(&wtext[0], &wkey[0], wdef.c_str(), wdelims.c_str(), wout.data(), c.outSize);
    std::string narrow;
    // Narrows each unit by truncation, which is enough because every expected value is ASCII.
    for (const wchar_t* p = wout.data(); *p; ++p)
        narrow.push_back(static_cast<char>(*p));
    return narrow;
}

TEST(KeyLookup, TableOfCases)
{
    for (const LookupCase& c : kLookupCases)
    {
        EXPECT_EQ(c.expected, RunLookup(c, c.text)) << c.name;
    }
}

TEST(KeyLookup, OutputSizeBoundaryPerMember)
{
    // A value of 127 units and its terminator fill the 128-unit area exactly; one of 128 does not fit.
    for (Member m : {Member::String, Member::Wide})
    {
        // text and expected are left null: each call below passes its own text and checks its own
        // result.
        LookupCase c{"boundary", m, nullptr, "K", "=\t\r\n", 128, nullptr};
        std::string v127(127, 'x'), v128(128, 'x');
        EXPECT_EQ(v127, RunLookup(c, "K=" + v127 + "\r\n")) << static_cast<int>(m);
        EXPECT_EQ(kDefault, RunLookup(c, "K=" + v128 + "\r\n")) << static_cast<int>(m);
    }
}

TEST(KeyLookup, KeyAndTokensAreUpperCasedInPlace)
{
    // Offsets: "model" is 0 to 4, the '=' at 5 becomes a terminator, "q946" sits at 6 to 9, the
    // blank at 10 becomes a terminator and "Next=1" starts at 11.
    char text[] = "model=q946 Next=1";
    char key[] = "Model";
    char out[8];
    GetKeyValue(text, key, "NO", out, sizeof out);
    EXPECT_STREQ("q946", out);
    EXPECT_STREQ("MODEL", key);
    EXPECT_STREQ("MODEL", text);       // the matching token, upper-cased and cut off
    EXPECT_STREQ("q946", text + 6);    // the value keeps its case
    EXPECT_STREQ("Next=1", text + 11); // the rest is left as it was
}

// Even when nothing is found, the key comes back upper-cased.
TEST(KeyLookup, KeyMissingFromEmptyTextIsStillUpperCased)
{
    char text[] = "";
    char key[] = "Model";
    char out[8];
    GetKeyValue(text, key, "NO", out, sizeof out);
    EXPECT_STREQ("NO", out);
    EXPECT_STREQ("MODEL", key);
}

TEST(KeyLookup, NonAsciiLettersAreNotFolded)
{
    // 0xE4 and 0xC4 differ by 0x20 just as 'a' and 'A' do, yet the lookup must still miss and give
    // the default.
    char text[] = "K\xE4y=1\n"; // ä
    char key[] = "K\xC4Y";      // Ä
    char out[8];
    GetKeyValue(text, key, "D", out, sizeof out);
    EXPECT_STREQ("D", out);

    wchar_t wtext[] = L"K\u00E4y=1\n";
    wchar_t wkey[] = L"K\u00C4Y";
    wchar_t wout[8];
    GetKeyStringW(wtext, wkey, L"D", L"=\n", wout, 8);
    EXPECT_STREQ(L"D", wout);
}

TEST(CaseFolding, OnlyAsciiLettersChange)
{
    // '@' and '[' border 'A' to 'Z', and '`' and '{' border 'a' to 'z', so only the letters inside
    // those ranges may change.
    char text[] = "Az@[`{09\x80\xC4\xE4z";
    ToUpperAscii(text);
    EXPECT_STREQ("AZ@[`{09\x80\xC4\xE4Z", text);
    ToLowerAscii(text);
    EXPECT_STREQ("az@[`{09\x80\xC4\xE4z", text);

    // U+00E4, U+0101 and the fullwidth U+FF41 are all left alone; only the ASCII letters are
    // upper-cased.
    wchar_t wtext[] = L"az\u00E4\u0101\uFF41Z";
    ToUpperAsciiW(wtext);
    EXPECT_STREQ(L"AZ\u00E4\u0101\uFF41Z", wtext);
}

// maxSlots is the slot limit handed to SplitTokens; tokens holds the expected results,
// lower-cased, in order.
struct SplitCase
{
    const char* text;
    int32_t maxSlots;
    std::vector<std::string> tokens;
};

TEST(SplitTokens, TableOfCases)
{
    const SplitCase cases[] = {
        {"JPG;  Txt,,doc", 128, {"jpg", "txt", "doc"}},
        {"JPG;  Txt,,doc", 2, {"jpg", "txt"}},
        {"JPG;  Txt,,doc", 0, {}},
        {"JPG;  Txt,,doc", -1, {}},
        {"", 128, {}},
        {" ,;\t", 128, {}},
        {"\tMp3\t", 128, {"mp3"}},
    };
    for (const SplitCase& c : cases)
    {
        std::string buffer = c.text;
        // 130 slots cover the largest limit of 128; count starts at -7 so a result of zero shows
        // it was written.
        char* slots[130] = {};
        int32_t count = -7;
        SplitTokens(&buffer[0], " ,;\t", slots, c.maxSlots, &count);
        ASSERT_EQ(static_cast<int32_t>(c.tokens.size()), count) << c.text << " max " << c.maxSlots;
        for (int32_t i = 0; i < count; ++i)
            EXPECT_EQ(c.tokens[i], slots[i]) << c.text << " slot " << i;
    }
}

TEST(SplitTokens, TextAfterLastStoredTokenStaysUnsplit)
{
    char text[] = "a b c d";
    char* slots[2];
    int32_t count = 0;
    // After two tokens the limit is reached, so the text from offset 4 keeps its inner blank.
    SplitTokens(text, " ", slots, 2, &count);
    ASSERT_EQ(2, count);
    EXPECT_STREQ("c d", text + 4);
}

} // namespace
