/*
 * Copies, removes and measures files, makes folders and reads bitmaps, on top of the platform
 * layer. Failures are told in two ways: some functions return false, while others throw an error
 * with the path and, where known, the system's reason. FolderOf and LookAt are the shared ground:
 * the first finds the folder whose volume or existence matters, the second tells a missing entry
 * from one that could not be examined. The functions that ensure a path lead to CreateDirectoryEx,
 * except EnsurePathIsValid, which leaves the work to the platform.
 */
#include "WIN_FileUtil.h"

#include <array>

#include "FIL_File.h"
#include "GLO_Number.h"
#include "GLO_Resource.h"
#include "Platform_File.h"
#include "Platform_FileSystem.h"
#include "WIN_Exception.h"
#include "WIN_FoundFile.h"
#include "WIN_Path.h"

namespace win {

// A system error of 0 means that no reason is known, and the message then ends with the path.
FileError_t::FileError_t(std::wstring const& path, int systemError, glo::Origin_t origin)
    : Error_t(L"Path: " + path + (systemError ? L"\n" + platform::SystemReason(systemError) : L""), origin),
      mPath(path),
      mSystemError(systemError) {}

namespace {

// A bare name such as "a.txt" has no folder part and lies in the current folder.
std::wstring FolderOf(std::wstring const& path) {
    std::wstring folder = WPath_t(path).Folder();
    return folder.empty() ? L"." : folder;
}

[[noreturn]] void FailTransfer(wchar_t const* message, glo::Origin_t origin = {}) {
    throw glo::Exception_t(Localized({message, L"WIN_mac"}), origin);
}

#pragma pack(push, 1)
// Mirrors the 14 bytes at the start of a bitmap file: 2 + 4 + 4 + 4. Without the packing, fileSize
// would be aligned to 4 bytes and every field after the type would be read from the wrong place.
struct BitmapFileHeader_t {
    std::uint16_t type;
    std::uint32_t fileSize;
    std::array<std::uint16_t, 2> reserved;
    std::uint32_t pixelOffset;
};
#pragma pack(pop)

constexpr std::uint16_t cBitmapType = 0x4D42;  // "BM"

}  // namespace

bool CopyFile(std::wstring const& source, std::wstring const& destination, bool overwrite,
              std::function<void(std::uint64_t)> const& checkpoint) {
    if (!overwrite && platform::Exists(destination)) return false;
    platform::File_t from;
    if (!platform::IsFile(source) || !from.Open(source, {.read = true})) return false;

    platform::Replacement_t copy(destination);
    std::vector<std::byte> chunk(256 * 1024);
    // A short read marks the end. A file of 600000 bytes is read as 262144, 262144 and 75712
    // bytes, and one of exactly 262144 bytes takes a second read of 0.
    for (std::uint64_t offset = 0;; offset += chunk.size()) {
        auto const count = from.Read(offset, chunk);
        if (!count || !copy.Append({chunk.data(), *count})) return false;
        // Receives the total so far, not the size of the chunk. An exception thrown from it ends
        // the copying before Commit.
        if (checkpoint) checkpoint(offset + *count);
        if (*count < chunk.size()) {
            // A failed Commit can still have put the copy in place. That case throws, so that
            // false keeps meaning that the destination was not replaced.
            if (!copy.Commit() && copy.IsInPlace()) throw UnsyncedFile_t(destination, platform::LastError());
            return copy.IsInPlace();
        }
    }
}

void CopyBundle(std::wstring const& source, std::wstring const& destination) {
    EnsureValidPath(destination);
    if (!platform::Exists(source))
        FailTransfer(L"There was a problem opening the file to be transferred to the device.");
    glo::Assert(platform::IsFolder(source));
    // Checked before the old bundle is removed, so that a full volume does not cost the user the
    // copy already there.
    if (!SufficientSpaceOnVolume(platform::TreeSize(source), destination)) {
        FailTransfer(L"There is not enough free space on the volume to continue with the update.");
    }
    if (platform::Exists(destination) && !platform::Remove(destination)) {
        FailTransfer(L"There was a problem deleting a pre-existing file on the device.");
    }
    if (!platform::CopyTree(source, destination)) throw FileError_t(destination);
}

void RemoveFile(std::wstring const& path) {
    platform::Remove(path);
}

bool RemoveFiles(std::wstring const& folder, std::wstring const& extension) {
    std::size_t const first = extension.find_first_not_of(L'.');
    glo::Assert(!folder.empty() && first != std::wstring::npos);
    // Outer dots are dropped and one is put in front, so "txt", ".txt" and ".txt." all look for
    // ".txt". The comparison respects case.
    std::wstring const wanted = L'.' + extension.substr(first, extension.find_last_not_of(L'.') + 1 - first);

    bool areAllRemoved = true;
    for (FoundFile_t entry(JoinPath(folder, L"*")); entry.IsValid(); ++entry) {
        if (WPath_t(entry.Name()).Extension() != wanted || !platform::Exists(entry.Path()) || entry.IsDirectory())
            continue;
        // A file that cannot be removed does not stop the others. It just turns the result to
        // false.
        if (!platform::Remove(entry.Path())) areAllRemoved = false;
    }
    return areAllRemoved;
}

// A missing entry is a normal answer here. Only an entry whose state cannot be told throws.
platform::EntryInfo_t LookAt(std::wstring const& path) {
    platform::EntryInfo_t const look = platform::Inspect(path);
    if (look.kind == platform::EntryKind_t::Unknown) throw FileError_t(path, look.error);
    return look;
}

std::uint64_t FileSize(std::wstring const& path) {
    FoundFile_t const entry(path);
    if (!entry.IsValid()) throw glo::Exception_t(L"");
    return entry.Size();
}

std::wstring FileSizeString(std::uint64_t bytes) {
    // Rounds to the nearest kilobyte, so 1536 bytes count as 2. Testing the remainder avoids
    // adding 512 first, which could overflow for huge sizes.
    std::uint64_t const kilobytes = bytes / 1024 + (bytes % 1024 >= 512 ? 1 : 0);
    if (kilobytes <= 999) return Localized({L"%1$@ KB", L"WIN"}, std::to_wstring(kilobytes));
    double const megabytes = static_cast<double>(bytes) / (1024 * 1024);
    // Sizes up to 9999 KB get two decimals and larger ones get one: 1000 KB reads "0.98 MB" and
    // 10000 KB reads "9.8 MB".
    return Localized({L"%1$@ MB", L"WIN"}, glo::FormatFixed(megabytes, kilobytes <= 9999 ? 2 : 1));
}

// A file that will be replaced counts as free space: with 100 MB free and an old file of 30 MB,
// 120 MB fit. The contents of an existing folder are not counted, and unknown free space is taken
// as 0.
bool SufficientSpaceOnVolume(std::uint64_t bytes, std::wstring const& path) {
    auto const replaced = platform::Inspect(path);
    std::uint64_t const freed = replaced.kind == platform::EntryKind_t::Folder ? 0 : replaced.size;
    return platform::FreeSpace(FolderOf(path)).value_or(0) + freed >= bytes;
}

std::uint64_t GetFreeDiskSpacePath(std::wstring const& path) {
    platform::EntryInfo_t const look = LookAt(path);
    // Space can be asked for something that exists, so for a path still to be made its folder is
    // asked instead.
    std::wstring const existing = look.kind != platform::EntryKind_t::Missing ? path : FolderOf(path);
    auto const bytes = platform::FreeSpace(existing);
    if (!bytes) throw FileNotFound_t(existing);
    return *bytes;
}

// True means that the folder was made now, false that it was there already. Anything else throws.
bool CreateDirectory(std::wstring const& path) {
    if (platform::MakeFolder(path)) {
        // Else the folder may be gone after a crash.
        if (!platform::SyncFolderOf(path)) throw FileError_t(path, platform::LastError());
        return true;
    }
    // Kept at once, because the look below makes system calls of its own that may change the last
    // error.
    int const error = platform::LastError();
    // A look that fails tells its own reason, not the mkdir's "exists".
    if (LookAt(path).kind != platform::EntryKind_t::Folder) throw FileError_t(path, error);
    return false;
}

bool CreateDirectoryEx(std::wstring const& path) {
    constexpr wchar_t cSeparators[] = L"/\\";
    bool isAnyCreated = false;

    // Where a path is relative, its first component may be missing too.
    for (auto at = path.find_first_of(cSeparators, 1); at != std::wstring::npos;
         at = path.find_first_of(cSeparators, at + 1)) {
        isAnyCreated |= CreateDirectory(path.substr(0, at + 1));
    }
    // The call stands first on purpose: the other way round, a parent made above would keep the
    // last folder from being made.
    return CreateDirectory(path) || isAnyCreated;
}

// Makes the folder that the path lies in, not the path itself.
void EnsureValidPath(std::wstring const& path) {
    std::wstring const folder = FolderOf(path);
    if (!platform::IsFolder(folder)) CreateDirectoryEx(folder);
}

void EnsureValidPath(std::wstring const& base, std::wstring const& relativePath) {
    if (!platform::IsFolder(base)) throw FileError_t(base);
    // The two parts are joined as they stand, so one of them has to bring the slash between them.
    EnsureValidPath(base + relativePath);
}

bool EnsurePathIsValid(std::wstring const& path) {
    return platform::MakeFolders(path);
}

void OpenBitmap(std::wstring const& path, std::vector<std::uint8_t>& header, std::vector<std::uint8_t>& pixels) {
    fil::File_t file(path, fil::FileIntf_t::OpenFor_t::Read);
    ReadBitmap(file, path, header, pixels);
}

// Expects the file at its start, since the offsets in its header are compared with the current
// position. "header" receives what lies between the 14-byte file header and the pixels: with
// pixelOffset 54 and fileSize 5454 it gets 40 bytes, and "pixels" gets 5400.
void ReadBitmap(fil::File_t& file, std::wstring const& path, std::vector<std::uint8_t>& header,
                std::vector<std::uint8_t>& pixels) {
    BitmapFileHeader_t fileHeader{};
    // The order 14 <= pixelOffset <= fileSize <= actual size keeps the unsigned subtraction below
    // from wrapping and limits how much memory a damaged header can ask for.
    bool const isSound = file.Read(&fileHeader, sizeof fileHeader) == sizeof fileHeader &&
                         fileHeader.type == cBitmapType && fileHeader.pixelOffset >= sizeof fileHeader &&
                         fileHeader.pixelOffset <= fileHeader.fileSize && fileHeader.fileSize <= file.Size();
    if (!isSound) throw glo::FileError_t(path);

    auto const readUpTo = [&](std::uint32_t end, std::vector<std::uint8_t>& part) {
        std::uint32_t const size = end - file.CurrentPosition();
        part.resize(size);
        if (file.Read(part.data(), size) != size) throw glo::FileError_t(path);
    };
    // The header must be read first, since each part begins where the last read ended.
    readUpTo(fileHeader.pixelOffset, header);
    readUpTo(fileHeader.fileSize, pixels);
}

}  // namespace win
