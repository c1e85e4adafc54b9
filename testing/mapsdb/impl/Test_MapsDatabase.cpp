#include "Test_MapsDatabase.h"

#include <algorithm>
#include <cwctype>
#include <filesystem>
#include <fstream>

#include "DSK_File.h"
#include "FIL_Exception.h"
#include "MPB_Exception.h"
#include "WIN_Exception.h"

namespace test {
namespace {

constexpr std::uint32_t cWindow = 512;

class File_t final : public fil::FileIntf_t {
public:
    File_t(std::wstring name, std::shared_ptr<MemoryFile_t const> file)
        : mName(std::move(name)), mFile(std::move(file)) {
        std::uint32_t const size = static_cast<std::uint32_t>(mFile->bytes.size());
        mSize = mFile->cutAt ? std::min(*mFile->cutAt, size) : size;
    }

    std::uint32_t Size() const override { return mSize; }

    std::uint32_t Read(void* buffer, std::uint32_t count) override {
        ++mReads;
        if (mFile->failAtRead && mReads == *mFile->failAtRead) throw fil::FileError_t(mName);
        std::uint32_t const available = mPosition < mSize ? mSize - mPosition : 0;
        std::uint32_t const taken = std::min(count, available);
        if (taken > 0 && mFile->failFrom && mPosition + taken > *mFile->failFrom) throw fil::FileError_t(mName);
        std::copy_n(mFile->bytes.begin() + mPosition, taken, static_cast<std::uint8_t*>(buffer));
        mPosition += taken;
        return taken;
    }

    void Write(void const*, std::uint32_t) override { throw fil::BadFile_t(mName); }
    std::uint32_t CurrentPosition() const override { return mPosition; }

    std::int32_t RelativeSeek(std::int32_t offset) override {
        std::int64_t const target = std::int64_t{mPosition} + offset;
        if (target < 0) throw fil::BadFilePosition_t(mName, 0);
        mPosition = static_cast<std::uint32_t>(target);
        return 0;
    }

    void AbsoluteSeek(std::uint32_t offset) override { mPosition = offset; }

    std::uint32_t GetBuffer(std::uint8_t const** data, std::uint32_t* upToPosition) override {
        *data = nullptr;
        std::uint32_t const start = mPosition - mPosition % cWindow;
        std::uint32_t end = std::min(mSize, start + cWindow);
        if (mFile->failFrom) end = std::min(end, *mFile->failFrom);
        if (mPosition >= end) return 0;
        *data = mFile->bytes.data() + mPosition;
        if (upToPosition) *upToPosition = mPosition - start + 1;
        return end - mPosition;
    }

private:
    std::wstring mName;
    std::shared_ptr<MemoryFile_t const> mFile;  // Shared with the database: an open copies no bytes.
    std::uint32_t mSize;
    std::uint32_t mPosition = 0;
    std::uint32_t mReads = 0;
};

std::wstring Upper(std::wstring text) {
    for (wchar_t& c : text) c = static_cast<wchar_t>(std::towupper(c));
    return text;
}

}  // namespace

MemoryFile_t& MemoryMapsDatabase_t::Add(std::wstring const& name, Bytes_t bytes) {
    std::shared_ptr<MemoryFile_t>& file = mFiles[name];
    file = std::make_shared<MemoryFile_t>(MemoryFile_t{.bytes = std::move(bytes)});
    return *file;
}

std::unique_ptr<mpl::MapsDatabaseImpl_t> MemoryMapsDatabase_t::Clone() const {
    return std::make_unique<MemoryMapsDatabase_t>(*this);
}

std::shared_ptr<MemoryFile_t> const& MemoryMapsDatabase_t::Find(std::wstring const& name) const {
    auto const found = mFiles.find(name);
    if (found == mFiles.end()) throw fil::FileNotFound_t(name);
    return found->second;
}

void MemoryMapsDatabase_t::CopyFile(std::wstring const& name, dsk::Directory_t* directory) const {
    Bytes_t const& bytes = Find(name)->bytes;
    dsk::File_t file(name, directory, dsk::File_t::OpenMode_t::Write);
    file.Write(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
    file.Close();
}

void MemoryMapsDatabase_t::ExtractFile(std::wstring const& name, std::wstring const& destination) const {
    if (!mFiles.contains(name) || std::filesystem::exists(destination)) throw win::Error_t();
    Bytes_t const& bytes = Find(name)->bytes;
    std::ofstream(std::filesystem::path(destination), std::ios::binary)
        .write(reinterpret_cast<char const*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::vector<std::wstring> MemoryMapsDatabase_t::FindAllFiles() const {
    std::vector<std::wstring> names;
    for (auto const& [name, file] : mFiles) names.push_back(name);
    return names;
}

std::vector<std::wstring> MemoryMapsDatabase_t::FindAllMaps() const {
    auto maps = WithExtension(mCompressedMaps ? L"VMP" : L"TRE");
    if (maps.empty()) throw mpl::MapException_t(L"No maps found in image.\nImage: " + Path() + L"\n");
    return maps;
}

std::vector<std::wstring> MemoryMapsDatabase_t::WithExtension(std::wstring const& extension) const {
    std::vector<std::wstring> names;
    for (auto const& [name, file] : mFiles) {
        auto const dot = name.rfind(L'.');
        if (dot != std::wstring::npos && Upper(name.substr(dot + 1)) == extension) names.push_back(name.substr(0, dot));
    }
    return names;
}

fil::FilePtr_t MemoryMapsDatabase_t::OpenFile(std::wstring const& name) const {
    std::shared_ptr<MemoryFile_t> const& file = Find(name);
    if (file->failAtOpen && ++file->opens == *file->failAtOpen) throw fil::FileError_t(name);
    ++*mOpenCount;
    return glo::MakeSmart<File_t>(name, file);
}

}  // namespace test
