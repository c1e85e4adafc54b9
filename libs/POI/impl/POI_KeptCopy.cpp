#include "POI_KeptCopy.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <span>
#include <string_view>

#include "Platform_Encoding.h"
#include "Platform_File.h"
#include "Platform_FileSystem.h"
#include "Platform_Process.h"
#include "WIN_Exception.h"
#include "WIN_FileUtil.h"
#include "WIN_TempFile.h"

namespace poi {
namespace {

// A copy is "kept-PID.VPI", or "kept-PID-N.VPI" when that was taken; its record, which holds the place as the system
// names it, is the copy's name and ".from".
constexpr std::wstring_view cStart = L"kept-";
constexpr std::wstring_view cEnd = L".VPI";
constexpr std::wstring_view cRecordEnd = L".from";
constexpr int cMostNames = 100;

std::optional<std::uint32_t> NumberOf(std::wstring_view digits) {
    if (digits.empty() || digits.size() > 9 || digits.find_first_not_of(L"0123456789") != digits.npos) return {};
    std::uint32_t number = 0;
    for (wchar_t const digit : digits) number = number * 10 + static_cast<std::uint32_t>(digit - L'0');
    return number;
}

// The process that made the copy of that name; none for a name that is not a copy's.
std::optional<std::uint32_t> OwnerOf(std::wstring_view name) {
    if (!name.starts_with(cStart) || !name.ends_with(cEnd)) return {};
    name = name.substr(cStart.size(), name.size() - cStart.size() - cEnd.size());
    std::size_t const dash = name.find(L'-');
    if (dash != name.npos && !NumberOf(name.substr(dash + 1))) return {};
    return NumberOf(name.substr(0, dash));
}

std::wstring RecordOf(std::wstring const& copy) {
    return copy + std::wstring(cRecordEnd);
}

std::wstring FolderOf(std::wstring const& path) {
    return path.substr(0, path.rfind(L'/') + 1);
}

[[noreturn]] void FailWith(std::wstring const& path) {
    throw win::FileError_t(path, platform::LastError());
}

void Copy(std::wstring const& from, platform::File_t& to, std::wstring const& toPath) {
    platform::File_t source;
    if (!source.Open(from, {.read = true})) FailWith(from);
    std::vector<std::byte> chunk(256 * 1024);
    for (std::uint64_t offset = 0;;) {
        auto const count = source.Read(offset, chunk);
        if (!count) FailWith(from);
        if (!to.Write(offset, {chunk.data(), *count})) FailWith(toPath);
        offset += *count;
        if (*count < chunk.size()) break;
    }
    if (!to.Sync()) FailWith(toPath);
}

void WriteRecord(std::wstring const& record, std::wstring const& place) {
    platform::File_t file;
    std::string const bytes = platform::ToNative(place);
    if (!file.Open(record, {.write = true, .create = true, .truncate = true, .ownerOnly = true}) ||
        !file.Write(0, std::as_bytes(std::span(bytes))) || !file.Sync() || !file.Close()) {
        FailWith(record);
    }
}

// "POI-PID.VPI" beside the copy, or "N-POI-PID.VPI" when that is taken; the copy's own path when no name is free or
// the rename fails. Nothing that is there is replaced, nor what may be there.
std::wstring Rename(std::wstring const& copy, std::uint32_t owner) {
    std::wstring const folder = FolderOf(copy);
    std::wstring const name = L"POI-" + std::to_wstring(owner) + L".VPI";
    std::wstring lasting = folder + name;
    for (int attempt = 1; platform::InspectLink(lasting).kind != platform::EntryKind_t::Missing; ++attempt) {
        if (attempt > cMostNames || platform::InspectLink(lasting).kind == platform::EntryKind_t::Unknown) return copy;
        lasting = folder + std::to_wstring(attempt) + L'-' + name;
    }
    if (std::rename(platform::ToNative(copy).c_str(), platform::ToNative(lasting).c_str()) != 0) return copy;
    platform::SyncFolder(folder);
    platform::Unlink(RecordOf(copy));
    return lasting;
}

// What becomes of a copy that an ended load left, whose record says where it came from.
void SettleCopy(std::wstring const& copy, std::uint32_t owner, std::vector<SettledCopy_t>& settled) {
    std::wstring const record = RecordOf(copy);
    auto const kept = [&](std::wstring const& place, std::wstring const& failed, int error) {
        settled.push_back({SettledCopy_t::Outcome_t::Kept, place, Rename(copy, owner), failed, error});
    };
    auto const remove = [&](std::wstring const& place) {
        if (!platform::Unlink(copy)) {
            settled.push_back({SettledCopy_t::Outcome_t::NotRemoved, place, copy, copy, platform::LastError()});
            return;
        }
        platform::Unlink(record);  // Without its copy, the next load removes it.
    };

    auto const content = platform::ReadFile(record);
    if (!content) {
        int const error = platform::LastError();
        // The record is on the medium before the old file is given up, so without one the old file stayed.
        if (error == ENOENT) return remove(L"");
        return kept(L"", record, error);
    }
    std::wstring const place = platform::FromNative(*content);
    if (!place.starts_with(L'/')) return kept(L"", record, 0);

    platform::EntryInfo_t const there = platform::InspectLink(place);
    // What is there now is the old file, or was written after the copy was made.
    if (there.kind == platform::EntryKind_t::File) return remove(place);
    if (there.kind != platform::EntryKind_t::Missing) {
        return kept(place, place,
                    there.kind == platform::EntryKind_t::Folder ? EISDIR
                    : there.error                               ? there.error
                                                                : EEXIST);
    }
    std::wstring const folder = FolderOf(place);
    platform::EntryInfo_t const holder = platform::Inspect(folder);
    if (holder.kind != platform::EntryKind_t::Folder) {
        return kept(place, folder,
                    holder.kind == platform::EntryKind_t::Missing || holder.error ? holder.error : ENOTDIR);
    }
    // The new file's draft may take the room that the old one needs.
    auto const stayed = platform::RemoveAbandonedDrafts(folder);
    int unsynced = 0;
    try {
        if (!win::CopyFile(copy, place, true)) {
            int const error = platform::LastError();
            return stayed ? kept(place, stayed->path, stayed->error) : kept(place, place, error);
        }
    } catch (win::UnsyncedFile_t const& error) {
        unsynced = error.SystemError();
    }
    settled.push_back({SettledCopy_t::Outcome_t::PutBack, place, copy, unsynced ? folder : L"", unsynced});
    remove(place);
}

}  // namespace

KeptCopy_t::KeptCopy_t(std::wstring const& place) : mLock(std::make_unique<platform::File_t>()) {
    std::wstring const folder = win::TempPath();
    std::wstring const stem = folder + std::wstring(cStart) + std::to_wstring(platform::ProcessId());
    mPath = stem + std::wstring(cEnd);
    for (int attempt = 1; !mLock->Open(mPath, {.write = true, .create = true, .exclusive = true, .ownerOnly = true});
         ++attempt) {
        int const error = platform::LastError();
        if (error != EEXIST || attempt > cMostNames) throw win::TemporaryFolderError_t(mPath, error);
        mPath = stem + L'-' + std::to_wstring(attempt) + std::wstring(cEnd);
    }
    mLock->Lock();
    try {
        Copy(place, *mLock, mPath);
        WriteRecord(RecordOf(mPath), place);
        if (!platform::SyncFolder(folder)) FailWith(folder);
    } catch (...) {
        mLock.reset();
        platform::Unlink(mPath);
        platform::Unlink(RecordOf(mPath));
        throw;
    }
}

KeptCopy_t::~KeptCopy_t() {
    if (!mLock) return;
    mLock.reset();
    if (platform::Unlink(mPath)) platform::Unlink(RecordOf(mPath));
}

std::wstring KeptCopy_t::Keep() {
    mLock.reset();
    return Rename(mPath, platform::ProcessId());
}

std::vector<SettledCopy_t> SettleKeptCopies() {
    std::vector<SettledCopy_t> settled;
    std::wstring const folder = win::TempPath();
    auto const names = platform::ListFolder(folder);
    if (!names) {
        settled.push_back({SettledCopy_t::Outcome_t::Unlisted, L"", L"", folder, platform::LastError()});
        return settled;
    }
    for (std::wstring const& name : *names) {
        bool const isRecord = name.ends_with(cRecordEnd);
        std::wstring const copyName = isRecord ? name.substr(0, name.size() - cRecordEnd.size()) : name;
        auto const owner = OwnerOf(copyName);
        std::wstring const path = folder + name;
        if (!owner || platform::InspectLink(path).kind != platform::EntryKind_t::File) continue;
        if (isRecord) {
            // A record whose copy went, once the process that made it has ended.
            bool const hasCopy = platform::InspectLink(folder + copyName).kind != platform::EntryKind_t::Missing;
            if (!hasCopy && platform::IsAbandoned(path, std::span(&*owner, 1))) platform::Unlink(path);
            continue;
        }
        platform::File_t lock;
        if (!platform::IsAbandoned(path, std::span(&*owner, 1)) || !lock.Open(path, {.read = true}) || !lock.Lock()) {
            continue;  // In use, by the load that made it or by one that settles it.
        }
        SettleCopy(path, *owner, settled);
    }
    return settled;
}

}  // namespace poi
