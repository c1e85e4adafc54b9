#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <numeric>
#include <optional>
#include <string>
#include <utility>

#include "DSK_Directory.h"
#include "Test_Bytes.h"
#include "Test_Expect.h"

namespace dsk {

using test::Bytes_t;
using test::Hex;
using test::operator+;
using Mode_t = File_t::OpenMode_t;

class MemoryMedia_t final : public Media_t {
public:
    explicit MemoryMedia_t(Bytes_t content = {}) : bytes(std::move(content)) {}

    std::uint32_t Size() const override { return static_cast<std::uint32_t>(bytes.size()); }
    void Write(void const* data, std::uint32_t count) override {
        EXPECT_FALSE(isReadOnly);
        EXPECT_LE(mPosition, bytes.size());
        ++writes;
        if (beforeWrite) beforeWrite();
        bytes.resize(std::max(Size(), mPosition + count));
        std::copy_n(static_cast<std::uint8_t const*>(data), count, &bytes[mPosition]);
        mPosition += count;
    }
    std::uint32_t Read(void* buffer, std::uint32_t count) override {
        if (beforeRead) beforeRead();
        if (mPosition >= Size()) return 0;
        count = std::min(count, Size() - mPosition);
        std::copy_n(&bytes[mPosition], count, static_cast<std::uint8_t*>(buffer));
        mPosition += count;
        return count;
    }
    void Seek(std::uint32_t position) override { mPosition = position; }
    void Flush() override {}
    std::wstring Name() const override { return L"memory"; }
    bool IsReadOnly() const override { return isReadOnly; }

    Bytes_t bytes;
    bool isReadOnly = false;
    int writes = 0;
    std::function<void()> beforeWrite;
    std::function<void()> beforeRead;

private:
    std::uint32_t mPosition = 0;
};

inline Bytes_t Slice(Bytes_t const& bytes, std::size_t start, std::size_t count) {
    return {&bytes.at(start), &bytes.at(start + count - 1) + 1};
}

inline Bytes_t Patched(Bytes_t bytes, std::map<std::size_t, char const*> const& patches) {
    for (auto const& [offset, notation] : patches) std::ranges::copy(Hex(notation), bytes.begin() + offset);
    return bytes;
}

inline Bytes_t Scrambled(Bytes_t bytes, std::uint8_t key) {
    for (std::uint8_t& byte : bytes) byte ^= key;
    return bytes;
}

inline int SumOf(Bytes_t const& bytes) {
    return std::accumulate(bytes.begin(), bytes.end(), 0) % 256;
}

inline void Put(DirectoryPtr_t directory, std::wstring const& name, Bytes_t const& bytes, Mode_t mode = Mode_t::Write) {
    File_t file(name, directory, mode);
    file.Write(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
    file.Close();
}

// All files below a directory, by path.
using Content_t = std::map<std::wstring, Bytes_t>;

inline Content_t ContentOf(DirectoryPtr_t directory, std::wstring const& folder = {}) {
    Content_t content;
    for (File_t& entry : *directory) {
        if (!entry.IsDirectory()) {
            Bytes_t& bytes = content[folder + entry.Name()] = Bytes_t(entry.Size());
            entry.Open(Mode_t::Read);
            entry.Read(bytes.data(), entry.Size());
        } else if (!entry.Name().empty()) {
            content.merge(ContentOf(directory->SubDirectory(entry.Name()), folder + entry.Name() + L'/'));
        }
    }
    return content;
}

// An image of 1 MiB in memory, with one formatted partition.
struct Image_t {
    explicit Image_t(PartitionParams_t params = {100, 0}, std::uint16_t rootDirBlocks = 16, std::uint32_t cache = 4)
        : cacheSize(cache) {
        disk.emplace(media, cacheSize, Geometry_t(4, 16, 32));
        disk->CreatePartition(L"Maps", params, true)->Format(rootDirBlocks);
    }

    Partition_t* Partition(std::uint32_t index = 0) { return disk->GetPartition(index); }
    DirectoryPtr_t Root(std::uint32_t index = 0) { return Partition(index)->RootDirectory(); }

    // Closes the image without a flush, and scrambles it on the way.
    Bytes_t const& Reopen(std::uint8_t key = 0) {
        disk.reset();
        if (key != 0) media->bytes = Scrambled(media->bytes, key);
        disk.emplace(media, cacheSize);
        return media->bytes;
    }

    glo::SmartPtr_t<MemoryMedia_t> media = glo::MakeSmart<MemoryMedia_t>();
    std::uint32_t cacheSize;
    std::optional<Disk_t> disk;
};

}  // namespace dsk
