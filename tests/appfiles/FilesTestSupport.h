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
