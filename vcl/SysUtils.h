// Unicode text and path helpers.
#pragma once

#include <string>

// The drive part of a path: "C:" of "C:\a\b", "\\server\share" of "\\server\share\a"; empty
// when the path has none.
std::wstring WideExtractFileDrive(const std::wstring& fileName);

// The folder part of a path, up to and including its last backslash or colon; empty when it has
// neither.
std::wstring WideExtractFilePath(const std::wstring& fileName);

// 8-bit text of the system's ANSI code page and UTF-16; a character without an ANSI form becomes
// the code page's default character.
std::wstring WideFromAnsi(const std::string& text);
std::string AnsiFromWide(const std::wstring& text);
