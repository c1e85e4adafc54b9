/*
 * Gathers what all points of one point file share: sound, alert, group, category and symbol. The
 * constructor finds the sound and then the alert, JoinGroup() names the group, and FindSymbol()
 * has to follow it because it builds a path from that name. Side files are looked for through
 * FindSideFile() and read through Open(), which ask the user about what cannot be used and go on
 * without it. The group draft, the side files and the omissions are held by reference, so they
 * must outlive the object.
 */
#include "POI_SourceFile.h"

#include <algorithm>
#include <cstdint>
#include <string_view>

#include "FIL_Exception.h"
#include "FIL_File.h"
#include "POI_AlertRules.h"
#include "POI_Audio.h"
#include "POI_FileKind.h"
#include "POI_Messages.h"
#include "POI_Registry.h"
#include "POI_Symbol.h"
#include "Platform_FileSystem.h"
#include "WIN_Exception.h"
#include "WIN_FoundFile.h"
#include "WIN_Path.h"

namespace poi {
namespace {

std::wstring Stem(std::wstring const& path) {
    // Without a dot rfind() gives npos, and substr() then returns the whole path.
    return path.substr(0, path.rfind(L'.'));
}

std::string_view BytesOf(auto const& values) {
    // sizeof does not evaluate front(), so an empty vector is fine here and gives an empty view.
    return {reinterpret_cast<char const*>(values.data()), values.size() * sizeof values.front()};
}

bool IsSamePicture(Symbol_t const& a, Symbol_t const& b) {
    // The id is not compared, so two pictures that differ in nothing else count as the same.
    return a.definition == b.definition && a.pixels == b.pixels && a.colours == b.colours;
}

}  // namespace

std::optional<SideFiles_t::Found_t> SideFiles_t::Find(std::wstring const& path) {
    // With no slash, npos + 1 wraps to 0, so the folder is empty and the name is the whole path;
    // "a/b.wav" gives 2, hence "a/" and "b.wav".
    std::size_t const nameStart = path.rfind(L'/') + 1;
    std::wstring_view const folder = std::wstring_view(path).substr(0, nameStart);
    std::wstring_view const name = std::wstring_view(path).substr(nameStart);
    auto listed = mFolders.find(folder);
    if (listed == mFolders.end()) {
        // A failed listing is stored as well, as an empty optional, so it is not tried again for
        // the next file of that folder.
        listed =
            mFolders.emplace(folder, platform::FolderNames_t::List(folder.empty() ? L"." : std::wstring(folder))).first;
    }
    using enum platform::EntryKind_t;
    auto const found = [](std::wstring foundPath, platform::EntryKind_t kind) -> std::optional<Found_t> {
        if (kind == Other) return Found_t{std::move(foundPath), false};
        if (kind != File && kind != Unknown) return std::nullopt;  // An entry not looked at may be one.
        return Found_t{std::move(foundPath)};
    };
    // A folder that cannot be listed may still let its entries be opened.
    if (!listed->second) {
        auto const onDisk = win::FindPath(std::wstring(folder), std::wstring(name));
        return onDisk.IsKnown() ? found(onDisk.Value(), platform::Inspect(onDisk.Value()).kind) : std::nullopt;
    }
    platform::FolderEntry_t const* const entry = listed->second->Find(name);
    if (!entry) return std::nullopt;
    // The name comes from the listing, so the path has the case used on disk, which may differ
    // from the one asked for.
    return found(win::JoinPath(folder, entry->name), entry->kind);
}

std::shared_ptr<Symbol_t> SideFiles_t::Share(std::shared_ptr<Symbol_t> picture) {
    if (!picture) return picture;
    // The hash covers the pixels alone; pictures with equal pixels but other colours or dimensions
    // get the same key and are told apart by IsSamePicture().
    std::size_t const hash = std::hash<std::string_view>()(BytesOf(picture->pixels));
    auto const [first, last] = mPictures.equal_range(hash);
    auto const same =
        std::find_if(first, last, [&](auto const& held) { return IsSamePicture(*held.second, *picture); });
    if (same != last) return same->second;
    mPictures.emplace(hash, picture);
    return picture;
}

SourceFile_t::SourceFile_t(FileInfo_t const& info, GroupDraft_t& draft, SideFiles_t& sides,
                           std::vector<std::wstring>& incompatible, LeftOut_t& omissions,
                           thr::Event_t const& cancelEvent)
    : relativePath(info.path),
      path(FullPath(info.path)),
      triggerType(TriggerTypeOf(Stem(path))),
      group(draft),
      sideFiles(sides),
      incompatibleWavFiles(incompatible),
      leftOut(omissions),
      cancel(cancelEvent) {
    // A WAV goes before an MP3. One that is found but cannot be read still ends the search, and
    // the points then have no sound.
    if (auto const wav = FindSideFile(Stem(path) + L".wav"); wav.IsKnown()) {
        traits.soundId = AddSound(wav.Value());
    } else if (auto const mp3 = FindSideFile(Stem(path) + L".mp3"); mp3.IsKnown()) {
        traits.soundId = AddSound(mp3.Value());
    }
    // The alert depends on the sound's id, so this has to follow the search above.
    traits.alert = info.Alert(traits.soundId, triggerType);
}

bool SourceFile_t::JoinGroup() {
    std::wstring const subFolder = SubFolderOf(relativePath);
    // VpiFile_t::Create() compares this name with the next file's sub-folder to decide whether the
    // group goes on. "Cafes/Rome.csv" joins the group "Cafes", while "Rome.csv" makes a group
    // "Rome".
    group.name = subFolder.empty() ? Stem(relativePath) : subFolder;
    if (subFolder.empty()) return true;
    traits.categoryId = group.AddCategory(win::WPath_t(relativePath).BaseName(), FullPath(subFolder));
    return traits.categoryId.IsKnown();
}

void SourceFile_t::FindSymbol() {
    bool const hasCategoryName = !SubFolderOf(relativePath).empty() && !win::WPath_t(relativePath).BaseName().empty();
    auto bitmap = FindSideFile(OwnBitmapOf(path));
    // For "Cafes/Rome.csv" the first try is Cafes/Rome.bmp and this one is Cafes.bmp, beside the
    // sub-folder. It needs group.name as JoinGroup() sets it.
    if (!bitmap.IsKnown() && hasCategoryName) bitmap = FindSideFile(FullPath(group.name) + L".bmp");
    if (bitmap.IsKnown()) traits.symbolId = AddSymbol(bitmap.Value());
}

// A bitmap is read once, as it is found, which also tells whether it can be read.
Id_t SourceFile_t::AddSymbol(std::wstring const& bitmap) {
    bool const isRead = group.pictures.contains(bitmap);
    std::shared_ptr<Symbol_t> picture;
    std::wstring why;
    // The picture read ahead serves if it is of this very path and the file has not been left out;
    // else the file is opened below. A bitmap that the group already has skips both.
    if (!isRead && bitmapAhead && bitmapAhead->path == bitmap && !leftOut.IsLeftOut(bitmap)) {
        picture = sideFiles.Share(std::move(bitmapAhead->picture));
        why = std::move(bitmapAhead->why);
    } else if (!isRead &&
               !Open(bitmap, [&](fil::File_t& file) { picture = sideFiles.Share(ReadBitmap(file, bitmap, &why)); })) {
        return {};
    }
    bitmapAhead.reset();
    if (!isRead && !picture) {  // Its points still refer to it, and the receiver shows them without.
        leftOut.AskAboutUnusableSideFile(bitmap, L"The symbol " + bitmap + L" cannot be used, as " + why +
                                                     L". The points of " + path + L" go without it.");
    }
    Id_t const id = group.AddSymbol(bitmap);
    if (!id.IsKnown()) leftOut.AskAboutSideFile(bitmap, Text(gcTooManySymbols, group.name));
    // An empty picture is stored too, so the next file of the group with this bitmap finds it as
    // read, and the user is not asked about it again.
    if (id.IsKnown() && !isRead) group.pictures.emplace(bitmap, std::move(picture));
    return id;
}

// A WAV file's format is read as it is opened, so that a clip that cannot be read is told about before the load goes
// on.
Id_t SourceFile_t::AddSound(std::wstring const& clip) {
    bool isCompatible = true;
    if (!Open(clip, [&](fil::File_t& file) { isCompatible = !IsWavFile(clip) || WavFileIsCompatible(file); })) {
        return {};
    }
    if (!isCompatible) incompatibleWavFiles.push_back(clip);
    return group.AddAudioFile(clip);
}

bool SourceFile_t::IsReadable(std::wstring const& sideFile) {
    return Open(sideFile, [](fil::File_t const&) {});
}

bool SourceFile_t::Open(std::wstring const& sideFile, std::function<void(fil::File_t&)> const& use) {
    if (leftOut.IsLeftOut(sideFile)) return false;
    try {
        fil::File_t opened(sideFile, fil::FileIntf_t::OpenFor_t::Read);
        // `use` runs inside the try, so a read that fails halfway is handled like a file that
        // cannot be opened.
        use(opened);
        return true;
    } catch (fil::FileError_t const& error) {
        LeaveOutUnreadable(sideFile, error.SystemError());
        return false;
    }
}

void SourceFile_t::LeaveOutUnreadable(std::wstring const& sideFile, int systemError) {
    // Sizes in a VPI file have 32 bits.
    bool const isTooLarge = platform::Inspect(sideFile).size > UINT32_MAX;
    leftOut.AskAboutSideFile(sideFile, L"The file " + WithReason(sideFile, systemError) +
                                           (isTooLarge ? L" is 4 GiB or larger" : L" cannot be read") +
                                           L", so the points of " + path + L" go without it.");
}

void SourceFile_t::LeaveOutIrregular(std::wstring const& sideFile) {
    leftOut.AskAboutSideFile(sideFile, L"The file " + sideFile +
                                           L" is not a regular file, so it is not read, and the "
                                           L"points of " +
                                           path + L" go without it.");
}

glo::Optional_t<std::wstring> SourceFile_t::FindSideFile(std::wstring const& sideFile) {
    try {
        auto const found = sideFiles.Find(sideFile);
        if (!found) return {};
        if (found->isRegular) return found->path;
        LeaveOutIrregular(found->path);
        return {};
    } catch (win::FileError_t const& error) {
        // Whether there is such a file at all is not known.
        if (!leftOut.IsLeftOut(sideFile)) {
            leftOut.AskAboutSideFile(sideFile, CannotLookFor(error.Path(), error.SystemError(), sideFile, path),
                                     Omission_t::UnsoughtSideFile);
        }
        return {};
    }
}

std::wstring FullPath(std::wstring const& relativePath) {
    // Rests on the directory that VpiFile_t::InitializeSourceFiles() puts in the registry, so the
    // scan has to come before the reading.
    return win::JoinPath(Registry().directory.Get(), relativePath);
}

std::wstring OwnBitmapOf(std::wstring const& path) {
    return Stem(path) + L".bmp";
}

std::wstring SubFolderOf(std::wstring const& relativePath) {
    std::size_t const slash = relativePath.find(L'/');
    return slash == std::wstring::npos ? std::wstring() : relativePath.substr(0, slash);
}

}  // namespace poi
