// Helpers of the language and configuration tests: file bytes in the forms the program reads.
#pragma once

#include "app/Language.h"

#include <map>
#include <string>
#include <vector>

namespace appfilestest
{

// UTF-16 LE bytes of text, with the byte-order mark FF FE in front when bom is set.
std::string Utf16Le(const std::wstring& text, bool bom = false);

// The stored (scrambled) form of a plain configuration text: filled up with zero bytes to whole
// 32-byte blocks, then scrambled.
std::string StoredConfig(const std::string& plain);

// The scrambling stream: what length zero bytes descramble into.
std::string ScrambleStream(unsigned length);

// A key of the language files as the design lists them, in the order in which they are looked up:
// the key, its built-in English text and its target, a caption of the main window or (Text set) a
// language text. Written out here so that a misspelt key or text in the program's own table shows.
struct TExpectedKey
{
    const wchar_t* Key;
    const wchar_t* BuiltInText;
    TLanguageCaption Caption;
    std::wstring TLanguageTexts::*Text; // nullptr: the key sets Caption
};
const int kExpectedKeyCount = 61;
extern const TExpectedKey kExpectedKeys[kExpectedKeyCount];

// Records what a language file does to the main window's captions.
class TCaptionRecorder : public TLanguageCaptions
{
public:
    void SetCaption(TLanguageCaption target, const std::wstring& caption) override
    {
        Captions[target] = caption;
        Calls.push_back({target, caption});
    }

    std::map<TLanguageCaption, std::wstring> Captions;
    std::vector<std::pair<TLanguageCaption, std::wstring>> Calls;
};

// A fixed pseudo-random byte source, so that a failing case can be replayed.
class TBytes
{
public:
    explicit TBytes(unsigned seed) : state_(seed * 2654435761u + 1) {}
    std::string Next(size_t length);

private:
    unsigned state_;
};

} // namespace appfilestest
