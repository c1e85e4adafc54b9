#include "FIL_File.h"

#include <utility>

#include "FIL_FileImpl.h"

namespace fil {
namespace {

constexpr std::uint32_t cWindowSize = 512;

std::wstring PathIn(std::wstring const& folder, std::wstring const& name) {
    bool const isJoinable = folder.empty() || folder.ends_with(L'/') || folder.ends_with(L'\\');
    return isJoinable ? folder + name : folder + L'/' + name;
}

}  // namespace

File_t::File_t() = default;

File_t::File_t(std::wstring const& path, OpenFor_t mode) {
    Open(path, mode);
}

File_t::File_t(std::wstring const& name, std::wstring const& folder, OpenFor_t mode)
    : File_t(PathIn(folder, name), mode) {}

File_t::~File_t() = default;

void File_t::Open(std::wstring const& path, OpenFor_t mode) {
    Close();
    mImpl = std::make_unique<FileImpl_t>(path, mode);
}

void File_t::Flush() {
    Opened().Flush();
}

void File_t::Close() {
    if (auto const closing = std::move(mImpl)) closing->Close();
}

std::uint32_t File_t::Size() const {
    return Opened().Size();
}

std::uint32_t File_t::Read(void* buffer, std::uint32_t count) {
    return Opened().Read({static_cast<std::byte*>(buffer), count});
}

void File_t::Write(void const* data, std::uint32_t count) {
    Opened().Write({static_cast<std::byte const*>(data), count});
}

std::uint32_t File_t::CurrentPosition() const {
    return Opened().Position();
}

std::int32_t File_t::RelativeSeek(std::int32_t offset) {
    std::int64_t const position = std::int64_t{CurrentPosition()} + offset;
    if (!std::in_range<std::uint32_t>(position)) throw FileError_t(Opened().Path());
    AbsoluteSeek(static_cast<std::uint32_t>(position));
    return 0;
}

void File_t::AbsoluteSeek(std::uint32_t offset) {
    Opened().Seek(offset);
}

std::uint32_t File_t::GetBuffer(std::uint8_t const** data, std::uint32_t* upToPosition) {
    *data = nullptr;
    try {
        std::uint32_t const offset = CurrentPosition() % cWindowSize;
        auto const window = Opened().Window(CurrentPosition() - offset, cWindowSize);
        if (offset >= window.size()) return 0;
        *data = reinterpret_cast<std::uint8_t const*>(window.data()) + offset;
        if (upToPosition) *upToPosition = offset + 1;
        return static_cast<std::uint32_t>(window.size()) - offset;
    } catch (FileError_t const&) {
        return 0;
    }
}

FileImpl_t& File_t::Opened() const {
    if (!mImpl) throw FileError_t(L"");
    return *mImpl;
}

}  // namespace fil
