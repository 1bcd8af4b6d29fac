// Real files in temporary folders for the tests.
#pragma once

#include <string>

namespace testsupport
{

// A fresh folder under the user's temporary folder, removed with everything in it on destruction.
// Path() ends with a backslash.
class TempDir
{
public:
    explicit TempDir(const wchar_t* tag = L"t");
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::wstring& Path() const { return path_; }
    std::wstring operator/(const std::wstring& relative) const { return path_ + relative; }

private:
    std::wstring path_;
};

// Removes a file or a whole folder tree, clearing read-only marks on the way. True when nothing is left.
bool RemoveTree(const std::wstring& path);

// Creates every missing folder of path (a folder path, with or without a trailing backslash).
bool MakeFolders(const std::wstring& path);

// Writes bytes to a file, creating its folders first. True on success.
bool WriteBytes(const std::wstring& path, const std::string& bytes);

// Writes bytes, then extends the file with zero bytes to size bytes in all, without writing them
// (the file system keeps the tail sparse where it can). True on success.
bool WriteBytesPadded(const std::wstring& path, const std::string& bytes, long long size);

// The whole content of a file; *ok (when given) tells whether it could be read.
std::string ReadBytes(const std::wstring& path, bool* ok = nullptr);

bool FileExists(const std::wstring& path);

// The test program's own folder, ending with a backslash.
std::wstring ExeFolder();

std::string Narrow(const std::wstring& s); // ANSI code page
std::wstring Widen(const std::string& s);  // ANSI code page

} // namespace testsupport
