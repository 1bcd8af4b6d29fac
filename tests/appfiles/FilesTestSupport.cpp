#include "tests/appfiles/FilesTestSupport.h"

#include "app/DeviceConfig.h"

namespace appfilestest
{

std::string Utf16Le(const std::wstring& text, bool bom)
{
    std::string bytes;
    if (bom)
        bytes += "\xFF\xFE";
    for (wchar_t unit : text)
    {
        bytes.push_back(static_cast<char>(unit & 0xFF));
        bytes.push_back(static_cast<char>((unit >> 8) & 0xFF));
    }
    return bytes;
}

std::string StoredConfig(const std::string& plain)
{
    std::string padded = plain;
    padded.resize((padded.size() + 31) / 32 * 32, '\0');
    std::string stored(padded.size(), '\0');
    DescrambleConfig(padded.data(), &stored[0], static_cast<unsigned>(padded.size()));
    return stored;
}

std::string ScrambleStream(unsigned length)
{
    std::string zeros(length, '\0'), stream(length, '\0');
    DescrambleConfig(zeros.data(), &stream[0], length);
    return stream;
}

std::string TBytes::Next(size_t length)
{
    std::string bytes(length, '\0');
    for (char& b : bytes)
    {
        state_ = state_ * 1103515245u + 12345u;
        b = static_cast<char>(state_ >> 16);
    }
    return bytes;
}

} // namespace appfilestest
