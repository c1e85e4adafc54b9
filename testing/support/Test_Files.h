#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "Test_Bytes.h"

namespace test {

// A new, empty folder that goes with this object.
class TempFolder_t {
public:
    TempFolder_t();
    explicit TempFolder_t(std::string const& base);  // In that folder; in the usual one when it is empty.
    TempFolder_t(TempFolder_t const&) = delete;
    TempFolder_t& operator=(TempFolder_t const&) = delete;
    ~TempFolder_t();

    std::wstring const& Path() const { return mPath; }  // Without a slash at the end.
    std::wstring operator/(std::wstring_view name) const { return mPath + L'/' + std::wstring(name); }

    // Writes a file, with the folders on its way, and gives its path.
    std::wstring Write(std::wstring_view name, std::string_view content) const;
    std::wstring Write(std::wstring_view name, Bytes_t const& content) const;

    std::vector<std::wstring> Files() const;  // All below it, relative and sorted.

private:
    std::wstring mPath;
};

// A folder on another file system than the temporary folder, so that a file goes from one to the other only by a copy;
// empty when there is none.
std::string OtherFileSystem();

void WriteFile(std::wstring const& path, std::string_view content);
std::string ReadText(std::wstring const& path);  // Throws when there is none.
Bytes_t ReadBytes(std::wstring const& path);

// While it lives, a write that would take any file beyond `limit` bytes fails as on a full disk.
class FullDisk_t {
public:
    explicit FullDisk_t(std::uint64_t limit);
    FullDisk_t(FullDisk_t const&) = delete;
    FullDisk_t& operator=(FullDisk_t const&) = delete;
    ~FullDisk_t();

private:
    std::uint64_t mFormerLimit;
};

// While it lives, every volume reports this much free space.
class FreeSpace_t {
public:
    explicit FreeSpace_t(std::uint64_t bytes);
    FreeSpace_t(FreeSpace_t const&) = delete;
    FreeSpace_t& operator=(FreeSpace_t const&) = delete;
    ~FreeSpace_t();
};

}  // namespace test
