// Unicode path helpers.
#pragma once

#include <string>

// The drive part of a path: "C:" of "C:\a\b", "\\server\share" of "\\server\share\a"; empty
// when the path has none.
std::wstring WideExtractFileDrive(const std::wstring& fileName);

// The folder part of a path, up to and including its last backslash or colon; empty when it has
// neither.
std::wstring WideExtractFilePath(const std::wstring& fileName);
