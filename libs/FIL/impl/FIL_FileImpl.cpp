#include "FIL_FileImpl.h"

#include <algorithm>
#include <utility>

#include "FIL_Exception.h"

namespace fil {
namespace {

// Reading is often at random, so it loads little; a writer patches sizes far back, so it holds much.
constexpr std::uint32_t cReadCapacity = 16 * 1024;
constexpr std::uint32_t cWriteCapacity = 256 * 1024;

platform::File_t::Access_t AccessFor(FileIntf_t::OpenFor_t mode) {
    using enum FileIntf_t::OpenFor_t;
    switch (mode) {
        case Read: return {.read = true};
        case Write: return {.write = true, .create = true, .truncate = true};
        case Append: return {.write = true, .create = true, .append = true};
        case Update: return {.read = true, .write = true};
        case TruncateUpdate: return {.read = true, .write = true, .create = true, .truncate = true};
        case AppendUpdate: return {.read = true, .write = true, .create = true, .append = true};
    }
    glo::FailAssertion();
}

}  // namespace

FileImpl_t::FileImpl_t(std::wstring path, FileIntf_t::OpenFor_t mode)
    : mPath(std::move(path)), mAccess(AccessFor(mode)) {
    if (!mFile.Open(mPath, mAccess)) throw FileNotFound_t(mPath, platform::LastError());
    auto const size = mFile.SizeWhenOpened() ? mFile.SizeWhenOpened() : mFile.Size();
    if (!size) throw FileError_t(mPath, platform::LastError());
    if (!std::in_range<std::uint32_t>(*size)) throw FileError_t(mPath);
    mSize = static_cast<std::uint32_t>(*size);
    if (mAccess.append) mPosition = mSize;
}

std::uint32_t FileImpl_t::Read(std::span<std::byte> bytes) {
    std::uint32_t count = 0;
    if (bytes.size() >= cReadCapacity) {
        count = ReadDirectly(mPosition, bytes);
    } else if (!bytes.empty()) {
        auto const window = Window(mPosition, static_cast<std::uint32_t>(bytes.size()));
        std::copy_n(window.data(), window.size(), bytes.data());
        count = static_cast<std::uint32_t>(window.size());
    }
    mPosition += count;
    return count;
}

std::span<std::byte const> FileImpl_t::Window(std::uint32_t start, std::uint32_t size) {
    if (!mAccess.read) throw FileError_t(mPath);
    if (start >= mSize) return {};
    size = std::min(size, mSize - start);
    auto held = std::find_if(mLoaded.begin(), mLoaded.end(), [&](Stretch_t const& s) { return s.Holds(start, size); });
    Stretch_t& stretch = held != mLoaded.end() ? *held : Load(start);
    stretch.used = ++mReads;
    std::uint32_t const offset = start - stretch.start;
    return {stretch.bytes.get() + offset, std::min(size, stretch.size - offset)};
}

void FileImpl_t::Write(std::span<std::byte const> bytes) {
    if (bytes.empty()) return;
    if (mAccess.append) mPosition = mSize;
    if (!mAccess.write || bytes.size() > UINT32_MAX - mPosition) throw FileError_t(mPath);
    auto const count = static_cast<std::uint32_t>(bytes.size());
    for (Stretch_t& stretch : mLoaded) stretch.size = 0;

    if (!mPending.Holds(mPosition, 0) || mPosition - mPending.start + bytes.size() > cWriteCapacity) {
        Flush();
        mPending.start = mPosition;
    }
    if (count > cWriteCapacity) {
        WriteAt(mPosition, bytes);
        Flush();
    } else {
        if (!mPending.bytes) mPending.bytes = std::make_unique_for_overwrite<std::byte[]>(cWriteCapacity);
        std::uint32_t const offset = mPosition - mPending.start;
        std::copy_n(bytes.data(), count, mPending.bytes.get() + offset);  // GCC 12's ranges::copy goes byte by byte.
        mPending.size = std::max(mPending.size, offset + count);
    }
    mPosition += count;
    mSize = std::max(mSize, mPosition);
}

void FileImpl_t::Flush() {
    if (!WriteOut()) throw FileError_t(mPath, mWriteError);
}

void FileImpl_t::Close() {
    Flush();
    if (!mFile.Close()) throw FileError_t(mPath, platform::LastError());
}

std::uint32_t FileImpl_t::ReadDirectly(std::uint32_t offset, std::span<std::byte> bytes) {
    Flush();
    std::size_t const left = offset < mSize ? mSize - offset : 0;
    auto const count = mFile.Read(offset, bytes.first(std::min(bytes.size(), left)));
    if (!count) throw FileError_t(mPath, platform::LastError());
    if (!mAccess.read) throw FileError_t(mPath);
    return static_cast<std::uint32_t>(*count);
}

// Into the stretch that was read from longest ago.
FileImpl_t::Stretch_t& FileImpl_t::Load(std::uint32_t offset) {
    Stretch_t& stretch = *std::min_element(mLoaded.begin(), mLoaded.end(),
                                           [](Stretch_t const& a, Stretch_t const& b) { return a.used < b.used; });
    if (!stretch.bytes) stretch.bytes = std::make_unique_for_overwrite<std::byte[]>(cReadCapacity);
    stretch.size = 0;  // Stays so if the read fails.
    stretch.start = offset;
    stretch.size = ReadDirectly(offset, {stretch.bytes.get(), cReadCapacity});
    return stretch;
}

// Once something is lost it stays lost, so that Close() reports it even if an earlier error was dropped.
bool FileImpl_t::WriteOut() {
    WriteAt(mPending.start, {mPending.bytes.get(), std::exchange(mPending.size, 0)});
    return !mHasLostData;
}

void FileImpl_t::WriteAt(std::uint32_t offset, std::span<std::byte const> bytes) {
    if (mHasLostData || mFile.Write(offset, bytes)) return;
    mHasLostData = true;
    mWriteError = platform::LastError();
}

}  // namespace fil
