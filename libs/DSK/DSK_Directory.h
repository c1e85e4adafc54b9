#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "DSK_File.h"
#include "DSK_FileBuffer.h"
#include "GLO_NonCopyable.h"
#include "GLO_Optional.h"

namespace dsk {

class DirIterator_t;

// The entries of a directory, in the order of their names. Names are 8.3 (see File_t::Make8Dot3), in ASCII without
// blanks, and case counts. The root lists itself first, under the empty name. An entry without blocks is gone when
// the image is read again.
class Directory_t : glo::NonCopyable_t {
public:
    static constexpr int mcMaxDepth = 256;  // Below the root. It keeps a damaged image from exhausting the stack.

    explicit Directory_t(std::shared_ptr<FileBuffer_t> file);  // Without entries yet.
    ~Directory_t();

    std::wstring const& Name() const;
    DirectoryPtr_t ParentDirectory() const;  // Null for the root.

    bool FileExists(std::wstring const& name) const;
    bool SubDirectoryExists(std::wstring const& name) const;
    FileBuffer_t* GetFileBuffer(std::wstring const& name) const;  // Null when there is none.
    DirectoryPtr_t SubDirectory(std::wstring const& name) const;  // fil::FileNotFound_t when there is none.

    // A read-only directory refuses these with fil::BadFile_t, unless it is the root.
    FileBuffer_t* CreateFileBuffer(std::wstring const& name, bool isDirectory);  // Or the entry that has the name.
    DirectoryPtr_t CreateDirectory(std::wstring const& name);
    void RemoveFile(std::wstring const& name);       // Even a read-only one. A missing one is no error.
    void RemoveDirectory(std::wstring const& name);  // It must be empty().
    void SetReadOnly(std::wstring const& name);
    void ClearReadOnly(std::wstring const& name);

    // Files replace those of their name; a sub-directory that is here already is left as it is.
    void CopyFrom(Directory_t& source);

    void Flush();  // Into the partition's cache. Each change does this itself.

    DirIterator_t begin() const;
    DirIterator_t end() const;
    bool empty() const;  // Its own file has no bytes.

private:
    friend DirIterator_t;
    friend FileBuffer_t;
    friend PrivPartition_t;

    struct Entry_t {
        std::shared_ptr<FileBuffer_t> file;
        std::unique_ptr<Directory_t> subDirectory;
        std::uint32_t recordsStart = 0;  // Where the last flush put them.
    };
    using Entries_t = std::map<std::wstring, Entry_t>;

    FileBuffer_t& Existing(std::wstring const& name) const;
    Entry_t& Insert(FileInfo_t info);
    void Remove(Entries_t::iterator entry);
    void RequireWritable() const;
    int Depth() const;

    std::uint32_t RecordsStart() const;
    std::uint32_t RecordsEnd() const;
    void ReadEntries();
    void WriteRecords();
    void FlushChanges();

    std::shared_ptr<FileBuffer_t> mFile;
    Entries_t mEntries;
    glo::Optional_t<std::uint32_t> mWrittenEnd;  // Known while the records lie as the last flush put them.
    bool mIsStale = false;                       // A flush failed.
};

// Gives each entry as a File_t that is not open. That one handle is pointed anew whenever the iterator is followed.
class DirIterator_t {
public:
    DirIterator_t(DirIterator_t const& other) : mPlace(other.mPlace) {}
    DirIterator_t& operator=(DirIterator_t const& other);

    File_t& operator*() const;
    File_t* operator->() const { return &**this; }
    DirIterator_t& operator++();
    bool operator==(DirIterator_t const& other) const { return mPlace == other.mPlace; }

private:
    friend Directory_t;

    explicit DirIterator_t(Directory_t::Entries_t::const_iterator place) : mPlace(place) {}

    Directory_t::Entries_t::const_iterator mPlace;
    mutable File_t mFile;
};

}  // namespace dsk
