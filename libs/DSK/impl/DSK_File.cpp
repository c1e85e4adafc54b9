/*
 * Gives callers a position and an open mode on top of a FileBuffer_t, which holds the content and
 * is owned by its directory. Opening registers the access with the buffer and closing releases it,
 * which may write the directory. The accessors Entry(), Opened() and Writable() check the state
 * before an operation goes on to the buffer. The CopyFile() functions exchange content with files
 * of the host in chunks.
 */
#include "DSK_File.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "BIN_FileStream.h"
#include "DSK_Constants.h"
#include "DSK_Directory.h"
#include "DSK_FileBuffer.h"

namespace dsk {
namespace {

constexpr std::uint32_t cWindowSize = 512;
constexpr std::uint32_t cChunkSize = 64 * 1024;

// Calls `move` with a buffer and a count until the counts add up to the size.
template <class Move>
void InChunks(std::uint32_t size, Move const& move) {
    auto const chunk = std::make_unique_for_overwrite<char[]>(std::min(size, cChunkSize));
    // A size of 150000 gives counts of 65536, 65536 and 18928; a size of 0 gives no call at all.
    while (std::uint32_t const count = std::min(size, cChunkSize)) {
        move(chunk.get(), count);
        size -= count;
    }
}

}  // namespace

File_t::File_t(std::wstring const& name, DirectoryPtr_t directory, OpenMode_t mode, glo::SmartPtr_t<Disk_t> disk)
    : mDisk(std::move(disk)), mEntry(directory->GetFileBuffer(name)) {
    if (!mEntry && mode == OpenMode_t::Read) throw fil::FileNotFound_t(name);
    // Writing and appending create a missing file, which already flushes the directory once.
    if (!mEntry) mEntry = directory->CreateFileBuffer(name, false);
    Open(mode);
}

File_t::~File_t() {
    try {
        Close();
    } catch (...) {
        // The entry stays marked as changed, so flushing the image tries again.
    }
}

std::wstring File_t::Make8Dot3(std::wstring const& name) {
    // The first point divides the name, so further points count towards the suffix: "A.B.C" has
    // the suffix "B.C". A point with nothing behind it is dropped, and "A." becomes "A".
    std::size_t const stemSize = std::min(name.find(L'.'), name.size());
    std::size_t const suffixSize = name.size() - std::min(stemSize + 1, name.size());
    if (stemSize > gcMaxStemSize || suffixSize > gcMaxSuffixSize) throw fil::BadFileName_t(name);
    return suffixSize == 0 ? name.substr(0, stemSize) : name;
}

void File_t::Open(OpenMode_t mode) {
    if (!mEntry) throw fil::BadFile_t(L"");
    if (mIsOpen) throw fil::FileIsOpen_t(Name());
    bool const isReader = mode == OpenMode_t::Read;
    if (!isReader && IsDirectory()) throw fil::BadFile_t(Name());  // Writing would destroy its records.

    // If this throws, mIsOpen is still false and Close() will not release an access that was never
    // granted.
    mEntry->Open(isReader ? FileBuffer_t::AccessMode_t::Read : FileBuffer_t::AccessMode_t::Write);
    mIsOpen = true;
    mMode = mode;
    // Write mode starts at 0 but keeps the old content; only Truncate() drops what lies behind the
    // position.
    mPosition = mode == OpenMode_t::Append ? Size() : 0;
    mWindowStart.MakeUnknown();
}

void File_t::Close() {
    // Both members are reset before the buffer's Close(), which can throw, so a second call does
    // nothing. Afterwards the object has no entry, and even Name() throws.
    FileBuffer_t* const entry = std::exchange(mEntry, nullptr);
    if (std::exchange(mIsOpen, false)) entry->Close();
}

std::wstring const& File_t::Name() const {
    return Entry().Name();
}

std::uint32_t File_t::Size() const {
    return Entry().Size();
}

bool File_t::IsReadOnly() const {
    return Entry().IsReadOnly();
}

bool File_t::IsDirectory() const {
    return Entry().IsDirectory();
}

std::uint32_t File_t::Read(void* buffer, std::uint32_t count) {
    // Advances mPosition by reference. A read past the end throws, so the count returned is never
    // a short one.
    Opened().Read(buffer, count, mPosition);
    return count;
}

void File_t::Write(void const* data, std::uint32_t count) {
    Writable().Write(data, count, mPosition);
}

void File_t::Truncate() {
    Writable().Truncate(mPosition);
}

void File_t::CopyFrom(File_t& source) {
    Writable();
    if (&source == this) return;
    if (!source.IsOpen()) {
        // A closed source is read through a File_t of its own and so stays closed. If it shares
        // our entry, opening it fails, because the entry is open for writing.
        File_t reader(source.mEntry);
        reader.Open(OpenMode_t::Read);
        return CopyFrom(reader);
    }
    source.AbsoluteSeek(0);
    AbsoluteSeek(0);
    InChunks(source.Size(), [&](char* chunk, std::uint32_t count) { Write(chunk, source.Read(chunk, count)); });
    // Removes the rest of an old content that was longer than the source.
    Truncate();
}

File_t::OpenMode_t File_t::OpenMode() const {
    Opened();
    return mMode;
}

std::uint32_t File_t::CurrentPosition() const {
    Opened();
    return mPosition;
}

std::int32_t File_t::RelativeSeek(std::int32_t offset) {
    // In 64 bits neither a negative result nor one beyond 32 bits can wrap round into the valid
    // range. The end of the file itself is allowed.
    std::int64_t const target = std::int64_t{CurrentPosition()} + offset;
    if (target < 0 || target > Size()) throw fil::BadFilePosition_t(Name(), static_cast<std::uint32_t>(target));
    mPosition = static_cast<std::uint32_t>(target);
    return 0;
}

void File_t::AbsoluteSeek(std::uint32_t offset) {
    if (offset > Opened().Size()) throw fil::BadFilePosition_t(Name(), offset);
    mPosition = offset;
}

// Lends the bytes from the current position to the end of its window, without moving the position.
// In a file of 1000 bytes, position 700 gives offset 188 in the window from 512; that window holds
// 488 bytes, so 300 are returned and upToPosition becomes 189. The pointer holds until another
// window is loaded. A result of 0 comes with a null pointer.
std::uint32_t File_t::GetBuffer(std::uint8_t const** data, std::uint32_t* upToPosition) {
    *data = nullptr;
    if (!mIsOpen || mMode != OpenMode_t::Read || mPosition >= Size()) return 0;
    std::uint32_t const offset = mPosition % cWindowSize;
    try {
        LoadWindow(mPosition - offset);
    } catch (fil::MediaUnavailable_t const&) {
        throw;
    } catch (glo::Terminate_t const&) {
        throw;  // The medium has consumed the event, so nobody would see the cancel again.
    } catch (glo::Exception_t const&) {
        // Other errors only mean that no buffer can be lent.
        return 0;
    }
    *data = mWindow.data() + offset;
    if (upToPosition) *upToPosition = offset + 1;
    return static_cast<std::uint32_t>(mWindow.size()) - offset;
}

FileBuffer_t& File_t::Entry() const {
    if (!mEntry) throw fil::FileNotOpen_t(L"");
    return *mEntry;
}

FileBuffer_t& File_t::Opened() const {
    if (!mIsOpen) throw fil::FileNotOpen_t(Name());
    return *mEntry;
}

FileBuffer_t& File_t::Writable() const {
    if (IsReadOnly() || OpenMode() == OpenMode_t::Read) throw fil::BadFile_t(Name());
    return *mEntry;
}

void File_t::LoadWindow(std::uint32_t start) {
    if (mWindowStart.Equal(start)) return;
    mWindowStart.MakeUnknown();  // Stays so if the read fails.
    // Needs a start below Size(), or the subtraction would wrap; GetBuffer() makes sure of it.
    std::uint32_t const count = std::min(cWindowSize, Size() - start);
    // A copy, since Read() advances the position it is given.
    std::uint32_t position = start;
    mWindow.resize(count);
    mEntry->Read(mWindow.data(), count, position);
    mWindowStart = start;
}

void CopyFile(std::wstring const& hostPath, File_t& destination) {
    // Checked first, so that a destination that can't be written fails before the host file is
    // opened.
    destination.Writable();
    bin::ifstream in(hostPath);
    if (!in.isopen()) throw glo::FileError_t(hostPath, in.SystemError());
    destination.AbsoluteSeek(0);
    InChunks(in.RemainingSize(), [&](char* chunk, std::uint32_t count) {
        if (!in.read(chunk, count)) throw glo::FileError_t(hostPath, in.SystemError());
        destination.Write(chunk, count);
    });
    destination.Truncate();
}

void CopyFile(File_t& source, std::wstring const& hostPath) {
    // Also throws if the source is not open, before the host file is created or overwritten.
    source.AbsoluteSeek(0);
    bin::ofstream out(hostPath);
    if (!out.isopen()) throw glo::FileError_t(hostPath, out.SystemError());
    InChunks(source.Size(), [&](char* chunk, std::uint32_t count) {
        if (!out.write(chunk, source.Read(chunk, count))) throw glo::FileError_t(hostPath, out.SystemError());
    });
    out.close();
    // Buffered bytes may reach the host only on closing, so an error can show up as late as this.
    if (out.bad()) throw glo::FileError_t(hostPath, out.SystemError());
}

}  // namespace dsk
