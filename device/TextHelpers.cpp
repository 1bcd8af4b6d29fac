// ASCII case folding, key=value lookup and token splitting over text in the caller's buffers.
#include "IDEAccess.h"

namespace
{

// The delimiters that GetKeyValue splits on.
const char kKeyValueDelimiters[] = " =,\t\n\r";

// The loop ends at the delimiter list's NUL, so NUL is never a delimiter.
template <typename Ch> bool IsDelimiter(Ch c, const Ch* delimiters)
{
    for (const Ch* d = delimiters; *d; ++d)
        if (*d == c)
            return true;
    return false;
}

// Splits off the next token at pos: skips leading delimiters, writes a NUL over the delimiter that
// ends the token and moves pos behind it. Returns nullptr when no token is left.
template <typename Ch> Ch* NextToken(Ch*& pos, const Ch* delimiters)
{
    // For example, " ab=cd" with delimiters " =" yields "ab", overwrites '=' with NUL and leaves
    // pos on 'c'.
    while (*pos && IsDelimiter(*pos, delimiters))
        ++pos;
    if (!*pos)
        return nullptr;
    Ch* token = pos;
    while (*pos && !IsDelimiter(*pos, delimiters))
        ++pos;
    // A token that ends the text leaves pos on its NUL, so the next call returns nullptr.
    if (*pos)
        *pos++ = 0;
    return token;
}

template <typename Ch> void FoldUpper(Ch* text)
{
    for (; *text; ++text)
        if (*text >= 'a' && *text <= 'z')
            *text = static_cast<Ch>(*text - 0x20);
}

template <typename Ch> void FoldLower(Ch* text)
{
    for (; *text; ++text)
        if (*text >= 'A' && *text <= 'Z')
            *text = static_cast<Ch>(*text + 0x20);
}

// The comparison is exact; LookUpKey upper-cases both sides first to ignore ASCII case.
template <typename Ch> bool SameText(const Ch* a, const Ch* b)
{
    while (*a && *a == *b)
        ++a, ++b;
    return *a == *b;
}

template <typename Ch> unsigned Length(const Ch* s)
{
    unsigned n = 0;
    while (s[n])
        ++n;
    return n;
}

template <typename Ch> void Copy(Ch* out, const Ch* from)
{
    while ((*out++ = *from++) != 0)
    {
    }
}

// The one lookup behind GetKeyValue, GetKeyString and GetKeyStringW.
template <typename Ch>
void LookUpKey(Ch* text, Ch* key, const Ch* defaultText, const Ch* delimiters, bool refuseBrackets, Ch* out,
               unsigned outSize)
{
    Ch* pos = text;
    Ch* token = NextToken(pos, delimiters);
    // The caller's key is folded in place before the first comparison.
    FoldUpper(key);
    for (; token; token = NextToken(pos, delimiters))
    {
        FoldUpper(token);
        if (!SameText(token, key))
            continue;
        Ch* value = NextToken(pos, delimiters);
        bool bracket = value && (value[0] == '[' || value[0] == '{' || value[0] == '(');
        // The value needs room for its NUL, e.g. "abc" fits outSize 4 but not 3. Brackets are
        // refused only when refuseBrackets is set.
        if (!value || Length(value) + 1 > outSize || (refuseBrackets && bracket))
            Copy(out, defaultText);
        else
            Copy(out, value);
        return;
    }
    // No token matched the key, so the default is written.
    Copy(out, defaultText);
}

} // namespace

void ToLowerAscii(char* text)
{
    FoldLower(text);
}

void ToUpperAscii(char* text)
{
    FoldUpper(text);
}

void ToUpperAsciiW(wchar_t* text)
{
    FoldUpper(text);
}

void GetKeyValue(char* text, char* key, const char* defaultText, char* out, unsigned outSize)
{
    LookUpKey(text, key, defaultText, kKeyValueDelimiters, false, out, outSize);
}

void GetKeyString(char* text, char* key, const char* defaultText, const char* delimiters, char* out,
                  unsigned outSize)
{
    LookUpKey(text, key, defaultText, delimiters, true, out, outSize);
}

void GetKeyStringW(wchar_t* text, wchar_t* key, const wchar_t* defaultText, const wchar_t* delimiters,
                   wchar_t* out, unsigned outSize)
{
    LookUpKey(text, key, defaultText, delimiters, true, out, outSize);
}

void SplitTokens(char* text, const char* delimiters, char** slots, int32_t maxSlots, int32_t* count)
{
    ToLowerAscii(text);
    int32_t filled = 0;
    char* pos = text;
    // Splitting stops after maxSlots tokens and leaves the rest of the text unsplit. A maxSlots of
    // 0 or less stores nothing, but the text is still lower-cased.
    while (filled < maxSlots)
    {
        char* token = NextToken(pos, delimiters);
        if (!token)
            break;
        slots[filled++] = token;
    }
    *count = filled;
}
