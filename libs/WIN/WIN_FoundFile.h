#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "GLO_NonCopyable.h"
#include "GLO_Optional.h"
#include "GLO_Time.h"
#include "Platform_FileSystem.h"

namespace win {

// The entries of a folder that match the last component of a path, in sorted order. Case is ignored; "*" stands for
// any run of characters and "?" for one. What was found may be spelt differently, so open Path(), not the pattern.
//
//     for (FoundFile_t file(folder + L"/*.gpx"); file.IsValid(); ++file) Read(file.Path());
class FoundFile_t : glo::NonCopyable_t {
public:
    // A folder that is missing, or is no folder, has no entries. One that exists but cannot be listed has none
    // either, or, where every entry matters, raises win::FileError_t; so does one that must be listed to find a name
    // in another case.
    enum class Listing_t { Lenient, Strict };

    FoundFile_t() = default;
    explicit FoundFile_t(std::wstring const& pattern, Listing_t listing = Listing_t::Lenient) {
        Open(pattern, listing);
    }

    void Open(std::wstring const& pattern, Listing_t listing = Listing_t::Lenient);
    void Close();
    bool IsValid() const { return mIndex < mEntries.size(); }
    FoundFile_t& operator++();

    std::wstring const& Name() const;
    std::wstring Path() const;

    // These follow symbolic links. Kind() is as the folder was listed, without a further look; the others look again.
    // An entry that is gone has the size 0 and the date 0; when the look itself fails, Size() and ModificationDate()
    // raise win::FileError_t with the path and the system's reason.
    platform::EntryKind_t Kind() const;
    int LookError() const;  // The system's error number when the look for Kind() failed, else 0.
    bool IsDirectory() const;
    bool IsRegularFile() const;
    std::uint64_t Size() const;
    glo::Time_t ModificationDate() const;

private:
    std::wstring mFolder;
    std::vector<platform::FolderEntry_t> mEntries;
    bool mIsListed = false;  // Else the entry is the one name of the pattern, and its kind is not known yet.
    std::size_t mIndex = 0;
};

// The path as the disk spells it, where each component of `relativePath` may be in any case. Nothing is a wildcard.
// A folder on the way that cannot be listed to find a name in another case raises win::FileError_t with the reason.
glo::Optional_t<std::wstring> FindPath(std::wstring const& folder, std::wstring const& relativePath);

// The same for a regular file, so that what is found can be read without the risk of waiting on a pipe.
glo::Optional_t<std::wstring> FindFile(std::wstring const& folder, std::wstring const& relativePath);

}  // namespace win
