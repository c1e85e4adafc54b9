#include "WIN_FoundFile.h"

#include <algorithm>
#include <cerrno>
#include <string_view>

#include "Platform_FileSystem.h"
#include "Platform_Unicode.h"
#include "WIN_Exception.h"
#include "WIN_FileUtil.h"
#include "WIN_Path.h"

namespace win {
namespace {

// On a mismatch only the latest star needs to take one more character, which keeps hostile patterns cheap.
bool Matches(std::wstring_view name, std::wstring_view pattern) {
    std::size_t inName = 0;
    std::size_t inPattern = 0;
    std::size_t afterStar = std::wstring_view::npos;
    std::size_t starEnd = 0;
    while (inName < name.size()) {
        bool const hasMore = inPattern < pattern.size();
        if (hasMore && pattern[inPattern] == L'*') {
            afterStar = ++inPattern;
            starEnd = inName;
        } else if (hasMore && (pattern[inPattern] == L'?' || pattern[inPattern] == name[inName])) {
            ++inPattern;
            ++inName;
        } else if (afterStar != std::wstring_view::npos) {
            inPattern = afterStar;
            inName = ++starEnd;
        } else {
            return false;
        }
    }
    return pattern.find_first_not_of(L'*', inPattern) == std::wstring_view::npos;
}

std::wstring OrWorkingFolder(std::wstring const& folder) {
    return folder.empty() ? L"." : folder;
}

}  // namespace

void FoundFile_t::Open(std::wstring const& pattern, Listing_t listing) {
    Close();
    if (pattern.empty()) return;
    std::size_t const lastCharacter = pattern.find_last_not_of(L'/');
    WPath_t const path(lastCharacter == std::wstring::npos ? L"/" : pattern.substr(0, lastCharacter + 1));
    std::wstring const name = path.FileName();
    mFolder = path.Folder();

    if (name.find_first_of(L"*?") == std::wstring::npos) {
        platform::FoundName_t const found = platform::FindName(OrWorkingFolder(mFolder), name);
        if (found.name) mEntries.push_back({*found.name});
        if (found.error != 0 && listing == Listing_t::Strict) throw FileError_t(OrWorkingFolder(mFolder), found.error);
    } else if (auto entries = platform::ListFolderEntries(OrWorkingFolder(mFolder))) {
        std::wstring const folded = platform::FoldCase(name);
        mEntries = std::move(*entries);
        mIsListed = true;
        if (name != L"*") {  // Which every name matches.
            std::erase_if(mEntries,
                          [&](auto const& entry) { return !Matches(platform::FoldCase(entry.name), folded); });
        }
    } else if (int const error = errno; listing == Listing_t::Strict && platform::IsFolder(OrWorkingFolder(mFolder))) {
        throw FileError_t(mFolder, error);
    }
}

void FoundFile_t::Close() {
    mEntries.clear();
    mIsListed = false;
    mIndex = 0;
}

FoundFile_t& FoundFile_t::operator++() {
    glo::Assert(IsValid());
    ++mIndex;
    return *this;
}

std::wstring const& FoundFile_t::Name() const {
    glo::Assert(IsValid());
    return mEntries[mIndex].name;
}

std::wstring FoundFile_t::Path() const {
    return mFolder + Name();
}

platform::EntryKind_t FoundFile_t::Kind() const {
    glo::Assert(IsValid());
    return mIsListed ? mEntries[mIndex].kind : platform::Inspect(Path()).kind;
}

int FoundFile_t::LookError() const {
    glo::Assert(IsValid());
    return mIsListed ? mEntries[mIndex].error : platform::Inspect(Path()).error;
}

bool FoundFile_t::IsDirectory() const {
    return IsValid() && platform::IsFolder(Path());
}

bool FoundFile_t::IsRegularFile() const {
    return IsValid() && platform::IsFile(Path());
}

std::uint64_t FoundFile_t::Size() const {
    return IsValid() ? LookAt(Path()).size : 0;
}

glo::Time_t FoundFile_t::ModificationDate() const {
    std::int64_t const seconds = LookAt(Path()).modified;
    return glo::Time_t(static_cast<std::int32_t>(std::clamp<std::int64_t>(seconds, 0, INT32_MAX)));
}

glo::Optional_t<std::wstring> FindPath(std::wstring const& folder, std::wstring const& relativePath) {
    std::wstring path = folder;
    for (std::wstring const& name : PathComponents(relativePath)) {
        platform::FoundName_t const found = platform::FindName(OrWorkingFolder(path), name);
        if (found.error != 0) throw FileError_t(OrWorkingFolder(path), found.error);
        if (!found.name) return {};
        path = JoinPath(path, *found.name);
    }
    return path;
}

glo::Optional_t<std::wstring> FindFile(std::wstring const& folder, std::wstring const& relativePath) {
    auto path = FindPath(folder, relativePath);
    if (path.IsKnown() && !platform::MayBeFile(path.Value())) path.MakeUnknown();
    return path;
}

}  // namespace win
