// A maps database in memory, for the tests of every map reader. It shares no code with the file hooks.
//
//     test::MemoryMapsDatabase_t database;
//     database.Add(L"00000100.TRE", tre).failAtRead = 2;
//     MDB_user_hndl_type const handle{.database = database};
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "MPB_MapsDatabase.h"
#include "Test_Bytes.h"

namespace test {

// A file and the ways in which it is to fail. Each open reads it from the start with its own count of reads. The
// database, its clones and the files opened from them share it.
struct MemoryFile_t {
    Bytes_t bytes;
    std::optional<std::uint32_t> cutAt;       // It ends there.
    std::optional<std::uint32_t> failAtRead;  // The n-th Read() of a handle raises, counted from 1.
    std::optional<std::uint32_t> failFrom;    // Any read of a byte from there on raises.
    std::optional<std::uint32_t> failAtOpen;  // The n-th open of it raises, counted from 1.
    std::uint32_t opens = 0;                  // So far.
};

// Its files copy the disk file's GetBuffer(): a window of up to 512 bytes that starts at a multiple of 512.
class MemoryMapsDatabase_t : public mpl::MapsDatabaseImpl_t {
public:
    explicit MemoryMapsDatabase_t(bool compressedMaps = false) : mCompressedMaps(compressedMaps) {}

    MemoryFile_t& Add(std::wstring const& name, Bytes_t bytes);  // In place of a file of that name.
    void Remove(std::wstring const& name) { mFiles.erase(name); }
    int OpenCount() const { return *mOpenCount; }  // Of this database and its clones.

    std::unique_ptr<mpl::MapsDatabaseImpl_t> Clone() const override;
    void CopyFile(std::wstring const& name, dsk::Directory_t* directory) const override;
    void ExtractFile(std::wstring const& name, std::wstring const& destination) const override;
    bool FileExists(std::wstring const& name) const override { return mFiles.contains(name); }
    std::vector<std::wstring> FindAllFiles() const override;
    std::vector<std::wstring> FindAllMaps() const override;
    std::vector<std::wstring> FindAllDirectories() const override { return WithExtension(L"MDR"); }
    std::vector<std::wstring> FindAllSort() const override { return WithExtension(L"SRT"); }
    fil::FilePtr_t OpenFile(std::wstring const& name) const override;
    std::wstring Path() const override { return L"memory/"; }
    bool IsOpen() const override { return true; }
    bool CompressedMaps() const override { return mCompressedMaps; }

private:
    std::shared_ptr<MemoryFile_t> const& Find(std::wstring const& name) const;
    std::vector<std::wstring> WithExtension(std::wstring const& extension) const;

    bool mCompressedMaps;
    std::map<std::wstring, std::shared_ptr<MemoryFile_t>> mFiles;
    std::shared_ptr<int> mOpenCount = std::make_shared<int>(0);
};

}  // namespace test
