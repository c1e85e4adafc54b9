/*
 * Gives one system file the state bits and the separate read and write positions of a stream. The
 * file has a single position of its own, so Read(), Lookahead() and Write() first seek to theirs.
 * Errors thrown by its open, read, write, flush or close become badbit, while asking for bytes or
 * positions outside the file gives failbit. The stream classes further down pass their calls to
 * filebuf, which remembers lost data until the next Open().
 */
#include "BIN_FileStream.h"

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

#include "Platform_File.h"

namespace bin {
namespace {

using OpenFor_t = fil::FileIntf_t::OpenFor_t;

// Keeps the system's reason for the first failure that had one.
template <class Operation>
bool Succeeds(Operation const& operation, int& systemError) {
    try {
        operation();
        return true;
    } catch (fil::FileError_t const& error) {
        if (systemError == 0) systemError = error.SystemError();
        return false;
    }
}

std::optional<OpenFor_t> FileModeFor(std::ios_base::openmode mode) {
    using std::ios_base;
    static constexpr std::pair<ios_base::openmode, OpenFor_t> cModes[] = {
        {ios_base::in, OpenFor_t::Read},
        {ios_base::out, OpenFor_t::Write},
        {ios_base::out | ios_base::trunc, OpenFor_t::Write},
        {ios_base::out | ios_base::app, OpenFor_t::Append},
        {ios_base::in | ios_base::out, OpenFor_t::Update},
        {ios_base::in | ios_base::out | ios_base::trunc, OpenFor_t::TruncateUpdate},
        {ios_base::in | ios_base::out | ios_base::app, OpenFor_t::AppendUpdate},
    };
    for (auto const& [streamMode, fileMode] : cModes) {
        // ate and binary are masked out because they do not choose a file mode: open() handles ate
        // by placing the positions. The rest must match a row exactly, so in | app finds none.
        if (streamMode == (mode & ~(ios_base::ate | ios_base::binary))) return fileMode;
    }
    return std::nullopt;
}

}  // namespace

void filebuf::Open(std::wstring const& path, OpenFor_t mode) {
    Close();
    // Reset after Close(), which may store a reason that belongs to the earlier file.
    mSystemError = 0;
    mState.clear(Succeeds([&] { mFile.Open(path, mode); }, mSystemError) ? ios::goodbit : ios::badbit);
    mReadPosition = 0;
    mWritePosition = 0;
    mHasLostData = false;
}

void filebuf::Close() {
    if (!IsOpen()) return;
    if (!Succeeds([&] { mFile.Close(); }, mSystemError)) mHasLostData = true;
    // Drops eofbit and failbit, so after closing the state tells only whether data was lost.
    mState.clear(mHasLostData ? ios::badbit : ios::goodbit);
}

void filebuf::Read(void* destination, std::uint32_t count) {
    if (!IsUsable()) return;
    if (mState.eof() || count > Remaining()) return mState.setstate(ios::failbit);

    std::uint32_t delivered = 0;
    mFile.AbsoluteSeek(mReadPosition);
    if (!Succeeds([&] { delivered = mFile.Read(destination, count); }, mSystemError) || delivered != count) {
        return mState.setstate(ios::badbit);
    }
    MoveReadPosition(mReadPosition + count);
}

std::string_view filebuf::Lookahead() {
    if (!IsOpen() || !mState.good()) return {};
    std::uint8_t const* data = nullptr;
    mFile.AbsoluteSeek(mReadPosition);
    std::uint32_t const count = mFile.GetBuffer(&data, nullptr);
    return {reinterpret_cast<char const*>(data), count};
}

int filebuf::Peek() {
    if (!IsOpen() || !mState.good() || Remaining() == 0) return -1;
    std::string_view const next = Lookahead();
    if (!next.empty()) return static_cast<std::uint8_t>(next.front());
    if (mSystemError == 0) mSystemError = platform::LastError();  // Of the read that gave nothing where bytes remain.
    mState.setstate(ios::badbit);
    return -1;
}

void filebuf::Ignore(std::uint32_t count) {
    if (!IsUsable() || count == 0) return;
    if (mState.eof()) return mState.setstate(ios::failbit);
    MoveReadPosition(mReadPosition + std::min(count, Remaining()));
}

void filebuf::SeekRead(std::int64_t position) {
    if (CanSeekTo(position)) MoveReadPosition(static_cast<std::uint32_t>(position));
}

void filebuf::Write(void const* source, std::uint32_t count) {
    if (!IsOpen()) return;
    if (mState.fail()) {
        mHasLostData = true;
        return;
    }
    mFile.AbsoluteSeek(mWritePosition);
    if (!Succeeds([&] { mFile.Write(source, count); }, mSystemError)) return NoteLostData();
    // Asked of the file instead of adding count, since in an append mode the bytes need not land
    // at the position sought above.
    mWritePosition = mFile.CurrentPosition();
    // The write may have lengthened the file. With both positions at 2 in a 2-byte file, one more
    // byte makes the size 3, so eofbit must go.
    if (mState.eof()) MoveReadPosition(mReadPosition);
}

void filebuf::Expand(std::uint32_t count, std::uint8_t byte) {
    if (!IsUsable() || count == 0) return;
    // Borrows the write position to append at the end, then puts it back, so the next Write()
    // continues where the last one stopped.
    std::uint32_t const position = std::exchange(mWritePosition, Size());
    Write(std::vector<std::uint8_t>(count, byte).data(), count);
    mWritePosition = position;
}

void filebuf::Flush() {
    if (IsOpen() && !Succeeds([&] { mFile.Flush(); }, mSystemError)) NoteLostData();
}

void filebuf::SeekWrite(std::int64_t position) {
    if (CanSeekTo(position)) mWritePosition = static_cast<std::uint32_t>(position);
}

bool filebuf::CanSeekTo(std::int64_t position) {
    // Size() itself is allowed, as the place to append. Anything outside sets failbit and leaves
    // the position alone.
    if (IsUsable() && (position < 0 || position > Size())) mState.setstate(ios::failbit);
    return IsUsable();
}

void filebuf::MoveReadPosition(std::uint32_t position) {
    mReadPosition = position;
    if (position == Size()) {
        mState.setstate(ios::eofbit);
    } else {
        mState.clearstate(ios::eofbit);
    }
}

void filebuf::NoteLostData() {
    // Kept apart from mState, so clearing the state bits does not stop Close() from reporting the
    // loss.
    mHasLostData = true;
    mState.setstate(ios::badbit);
}

void ifstream::open(std::wstring const& path) {
    mFile.Open(path, OpenFor_t::Read);
    // Position 0 is already the end of an empty file, so this sets eofbit there.
    mFile.SeekRead(0);
}

istream& ifstream::ignore(std::uint32_t count) {
    mFile.Ignore(count);
    return *this;
}

istream& ifstream::seekg(std::uint32_t position) {
    mFile.SeekRead(position);
    return *this;
}

void ifstream::BinInput(void* destination, std::uint32_t count) {
    // At the end istream::read() cuts its count to 0, and this makes such a read fail.
    if (!mFile.IsUsable() || count == 0) return setstate(failbit);
    mFile.Read(destination, count);
}

ostream& ofstream::seekp(std::uint32_t position) {
    mFile.SeekWrite(position);
    return *this;
}

void fstream::open(std::wstring const& path, std::ios_base::openmode mode) {
    auto const fileMode = FileModeFor(mode);
    if (!fileMode) {
        close();
        return setstate(badbit);
    }
    mFile.Open(path, *fileMode);
    std::uint32_t const start = isopen() && (mode & std::ios_base::ate) ? size() : 0;
    mFile.SeekRead(start);
    mFile.SeekWrite(start);
}

istream& fstream::ignore(std::uint32_t count) {
    mFile.Ignore(count);
    return *this;
}

istream& fstream::seekg(std::uint32_t position) {
    mFile.SeekRead(position);
    return *this;
}

ostream& fstream::seekp(std::uint32_t position) {
    mFile.SeekWrite(position);
    return *this;
}

istream& fstream::seekg(std::int32_t offset, std::ios_base::seekdir direction) {
    // Worked out in 64 bits, so a step back past the start stays negative and fails in CanSeekTo()
    // instead of wrapping.
    mFile.SeekRead((direction == std::ios_base::cur ? tellg() : 0) + offset);
    return *this;
}

ostream& fstream::seekp(std::int32_t offset, std::ios_base::seekdir direction) {
    mFile.SeekWrite((direction == std::ios_base::cur ? tellp() : 0) + offset);
    return *this;
}

}  // namespace bin
