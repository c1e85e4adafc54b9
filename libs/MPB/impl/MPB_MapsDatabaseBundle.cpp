/*
 * Serves the files of a map set that lies as plain files in one folder. The constructor settles
 * the folder's real spelling once, and the path then ends with a slash so that names can be
 * appended to it. Single files are looked up through Resolved, which opening, copying and
 * extracting share. The listing methods walk the folder anew at each call; whether the maps are
 * compressed is remembered after the first answer.
 */
#include "MPB_MapsDatabaseBundle.h"

#include <cerrno>

#include "DSK_File.h"
#include "FIL_File.h"
#include "GLO_Text.h"
#include "MPB_Exception.h"
#include "MPB_FileName.h"
#include "Platform_File.h"
#include "Platform_FileSystem.h"
#include "WIN_Exception.h"
#include "WIN_FileUtil.h"
#include "WIN_FoundFile.h"

namespace mpl {
namespace {

// The name without its extension, when the extension is `wanted` in any case.
glo::Optional_t<std::wstring> Stem(std::wstring const& name, std::wstring_view wanted) {
    // The last dot counts, so "A.B.vmp" gives "A.B" for the wanted "VMP". The name's extension is
    // raised to upper case before comparing, so `wanted` must be in upper case itself.
    auto const dot = name.rfind(L'.');
    if (dot == std::wstring::npos || glo::toupperstr(std::wstring_view(name).substr(dot + 1)) != wanted) return {};
    return name.substr(0, dot);
}

// A map or an index whose folder could not be listed would lose files without a word.
constexpr auto cEveryEntry = win::FoundFile_t::Listing_t::Strict;

// Stops at one character, so that the root "/" is not reduced to nothing.
std::wstring WithoutSlash(std::wstring path) {
    while (path.size() > 1 && path.back() == L'/') path.pop_back();
    return path;
}

}  // namespace

MapsDatabaseBundle_t::MapsDatabaseBundle_t(std::wstring const& path)
    : mPath(path.ends_with(L'/') ? path : path + L'/') {
    // The listing matches the last component in any case: only a folder of exactly that name is ours as given.
    std::wstring const folder = WithoutSlash(mPath);
    // With no slash in the path rfind gives npos, and npos + 1 wraps to 0, so the whole path is
    // taken as the name.
    std::wstring const name = folder.substr(folder.rfind(L'/') + 1);
    glo::Optional_t<std::wstring> found;
    for (win::FoundFile_t entry(folder); entry.IsValid(); ++entry) {
        // A folder that could not be looked at is no missing map.
        platform::EntryInfo_t const info = platform::Inspect(entry.Path());
        if (info.kind == platform::EntryKind_t::Unknown) {
            throw win::FileError_t(entry.Path(), info.error);
        }
        // A file with the folder's name does not count.
        if (info.kind != platform::EntryKind_t::Folder) continue;
        // An exact match ends the search. Otherwise the first folder that differs in case is kept
        // while the walk goes on, as the exact one may still follow.
        if (entry.Name() == name) {
            found = folder;
            break;
        }
        if (!found.IsKnown()) found = entry.Path();
    }
    if (!found.IsKnown()) throw win::FileNotFound_t(path);
    // From here on the path has the spelling found on disk, with the closing slash put back.
    if (found.Value() != folder) mPath = found.Value() + L'/';
}

std::unique_ptr<MapsDatabaseImpl_t> MapsDatabaseBundle_t::Clone() const {
    return std::make_unique<MapsDatabaseBundle_t>(*this);
}

glo::Optional_t<std::wstring> MapsDatabaseBundle_t::Resolved(std::wstring const& name) const {
    // A name such as ".." or one with a slash would lead out of the folder, so it counts as not
    // found.
    if (!IsPlainFileName(name)) return {};
    return win::FindFile(mPath, name);
}

std::wstring MapsDatabaseBundle_t::ResolvedOrThrow(std::wstring const& name) const {
    auto const resolved = Resolved(name);
    // The error names the path at which the file was expected.
    if (!resolved.IsKnown()) throw fil::FileNotFound_t(mPath + name);
    return resolved.Value();
}

void MapsDatabaseBundle_t::CopyFile(std::wstring const& name, dsk::Directory_t* directory) const {
    std::wstring const source = ResolvedOrThrow(name);
    dsk::File_t file(name, directory, dsk::File_t::OpenMode_t::Write);
    dsk::CopyFile(source, file);
    file.Close();
}

void MapsDatabaseBundle_t::ExtractFile(std::wstring const& name, std::wstring const& destination) const {
    auto const source = Resolved(name);
    errno = 0;  // So that a reason after the copy is the copy's.
    // An unresolved name skips the copy. The reason then stays 0, and the message gives the bare
    // name without a system reason.
    if (!source.IsKnown() || !win::CopyFile(source.Value(), destination, false)) {
        // Read before the message is built, since later calls could change it.
        int const reason = platform::LastError();
        win::Error_t error;
        error.AppendMessage(L"Couldn't copy " + source.ValueOr(name) + L" to " + destination +
                            (reason != 0 ? L" (" + platform::SystemReason(reason) + L")" : L"") + L"\n");
        throw error;
    }
}

std::vector<std::wstring> MapsDatabaseBundle_t::FindAllFiles() const {
    std::vector<std::wstring> names;
    for (win::FoundFile_t entry(mPath + L"*.*", cEveryEntry); entry.IsValid(); ++entry) {
        if (!entry.IsDirectory()) names.push_back(entry.Name());
    }
    return names;
}

std::vector<std::wstring> MapsDatabaseBundle_t::FindAllMaps() const {
    std::vector<std::wstring> names;
    for (win::FoundFile_t entry(mPath + L"*", cEveryEntry); entry.IsValid(); ++entry) {
        // Either extension marks a map, and the name goes out without it. The walk also settles
        // the compressed flag, which saves CompressedMaps a listing of its own.
        if (auto const vmp = Stem(entry.Name(), L"VMP"); vmp.IsKnown()) {
            names.push_back(vmp.Value());
            mCompressedMaps = true;
        } else if (auto const tre = Stem(entry.Name(), L"TRE"); tre.IsKnown()) {
            names.push_back(tre.Value());
            mCompressedMaps = false;
        }
    }
    // A folder without maps is an error here, so callers get at least one name.
    if (names.empty()) throw MapException_t(L"No maps found in image.\nImage: " + mPath + L"\n");
    return names;
}

std::vector<std::wstring> MapsDatabaseBundle_t::NamesWithExtension(std::wstring const& extension) const {
    std::vector<std::wstring> names;
    for (win::FoundFile_t entry(mPath + L"*", cEveryEntry); entry.IsValid(); ++entry) {
        // The extension goes to Stem as it is, so it must be given in upper case and without a
        // dot.
        if (auto const stem = Stem(entry.Name(), extension); stem.IsKnown()) names.push_back(stem.Value());
    }
    return names;
}

fil::FilePtr_t MapsDatabaseBundle_t::OpenFile(std::wstring const& name) const {
    return glo::MakeSmart<fil::File_t>(ResolvedOrThrow(name), fil::FileIntf_t::OpenFor_t::Read);
}

bool MapsDatabaseBundle_t::CompressedMaps() const {
    // One VMP entry is enough for true, so the walk stops at the first. A folder without one is
    // remembered as false and not listed again.
    if (!mCompressedMaps.IsKnown()) {
        bool any = false;
        for (win::FoundFile_t entry(mPath + L"*", cEveryEntry); entry.IsValid() && !any; ++entry) {
            any = Stem(entry.Name(), L"VMP").IsKnown();
        }
        mCompressedMaps = any;
    }
    return mCompressedMaps.Value();
}

}  // namespace mpl
