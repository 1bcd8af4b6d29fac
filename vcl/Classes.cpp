#include "vcl/Classes.h"

#include <algorithm>
#include <cstdio>

TComponent::TComponent(TComponent* AOwner) : owner_(AOwner)
{
    if (owner_)
        owner_->InsertComponent(this);
}

TComponent::~TComponent()
{
    DestroyComponents();
    if (owner_)
        owner_->RemoveComponent(this);
}

void TComponent::DestroyComponents()
{
    // Last created first: a component may use those created before it until it goes.
    while (!components_.empty())
    {
        TComponent* last = components_.back();
        components_.pop_back();
        last->owner_ = nullptr;
        delete last;
    }
}

void TComponent::InsertComponent(TComponent* component)
{
    components_.push_back(component);
}

void TComponent::RemoveComponent(TComponent* component)
{
    auto it = std::find(components_.begin(), components_.end(), component);
    if (it != components_.end())
        components_.erase(it);
}

static std::wstring FromCodePage(UINT codePage, const char* bytes, int length)
{
    if (length <= 0)
        return std::wstring();
    int units = MultiByteToWideChar(codePage, 0, bytes, length, nullptr, 0);
    std::wstring text(units, L'\0');
    if (units > 0)
        MultiByteToWideChar(codePage, 0, bytes, length, &text[0], units);
    return text;
}

Exception::Exception(const std::string& message)
    : message_(FromCodePage(CP_ACP, message.data(), static_cast<int>(message.size())))
{
}

int TTntStringList::Add(const std::wstring& s)
{
    lines_.push_back(s);
    return static_cast<int>(lines_.size()) - 1;
}

void TTntStringList::Delete(int index)
{
    lines_.erase(lines_.begin() + index);
}

void TTntStringList::SetText(const std::wstring& text)
{
    const wchar_t LineSeparator = 0x2028;
    lines_.clear();
    size_t end = text.find(L'\0');
    if (end == std::wstring::npos)
        end = text.size();
    size_t pos = 0;
    while (pos < end)
    {
        size_t start = pos;
        while (pos < end && text[pos] != L'\r' && text[pos] != L'\n' && text[pos] != LineSeparator)
            ++pos;
        lines_.push_back(text.substr(start, pos - start));
        if (pos < end)
        {
            // One line end: CR LF together, or CR, LF or U+2028 alone.
            if (text[pos] == L'\r' && pos + 1 < end && text[pos + 1] == L'\n')
                pos += 2;
            else
                ++pos;
        }
    }
}

// A list file far larger than any real list is taken as unreadable: its text is held about three
// times over while it is read, which a 32-bit program cannot afford for a file of hundreds of MB.
static const size_t kMaxListFileBytes = 16 * 1024 * 1024;

bool TTntStringList::LoadFromFile(const std::wstring& fileName)
{
    lines_.clear();
    FILE* file = _wfopen(fileName.c_str(), L"rb");
    if (!file)
        return false;
    std::string bytes;
    char buffer[65536];
    size_t got;
    bool tooLarge = false;
    while (!tooLarge && (got = fread(buffer, 1, sizeof buffer, file)) > 0)
    {
        tooLarge = bytes.size() + got > kMaxListFileBytes;
        if (!tooLarge)
            bytes.append(buffer, got);
    }
    bool readError = ferror(file) != 0;
    fclose(file);
    if (readError || tooLarge)
        return false;

    std::wstring text;
    auto starts = [&](const char* mark, size_t n)
    { return bytes.size() >= n && bytes.compare(0, n, mark, n) == 0; };
    if (starts("\xFF\xFE", 2) || starts("\xFE\xFF", 2))
    {
        bool bigEndian = bytes[0] == '\xFE';
        size_t units = (bytes.size() - 2) / 2;
        text.resize(units);
        for (size_t i = 0; i < units; ++i)
        {
            unsigned char a = static_cast<unsigned char>(bytes[2 + 2 * i]);
            unsigned char b = static_cast<unsigned char>(bytes[3 + 2 * i]);
            text[i] = bigEndian ? static_cast<wchar_t>(a << 8 | b) : static_cast<wchar_t>(b << 8 | a);
        }
    }
    else if (starts("\xEF\xBB\xBF", 3))
        text = FromCodePage(CP_UTF8, bytes.data() + 3, static_cast<int>(bytes.size() - 3));
    else
    {
        // The ANSI conversion would carry a NUL on as a character; the text ends there.
        size_t nul = bytes.find('\0');
        if (nul != std::string::npos)
            bytes.resize(nul);
        text = FromCodePage(CP_ACP, bytes.data(), static_cast<int>(bytes.size()));
    }
    SetText(text);
    return true;
}
