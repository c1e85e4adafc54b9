// Streams over a file of an image, which the caller opens and closes. Errors of the image pass as exceptions.
#pragma once

#include <cstdint>

#include "BIN_Stream.h"
#include "DSK_FileBuffer.h"

namespace dsk {

// Keeps a position of its own, so several streams can read one open file independently. It holds
// the file by reference, so the file must outlive the stream.
class IFileBufStream_t final : public bin::istream {
public:
    IFileBufStream_t(FileBuffer_t& file, std::uint32_t start) : mFile(file) { seekg(start); }

    bool isopen() const { return mFile.IsOpen(); }

    istream& ignore(std::uint32_t count) override;
    int peek() override;
    istream& seekg(std::uint32_t position) override;
    // The 64-bit result keeps the -1 of a failed stream apart from every 32-bit position.
    std::int64_t tellg() override { return fail() ? -1 : std::int64_t{mPosition}; }
    void BinInput(void* destination, std::uint32_t count) override;
    // At or past the end nothing remains. Without the test the unsigned difference would wrap:
    // position 10 in a file of 4 bytes would give 4294967290.
    std::uint32_t RemainingSize() override { return mPosition < mFile.Size() ? mFile.Size() - mPosition : 0; }

private:
    FileBuffer_t& mFile;
    std::uint32_t mPosition = 0;
};

class OFileBufStream_t final : public bin::ostream {
public:
    OFileBufStream_t(FileBuffer_t& file, std::uint32_t start) : mFile(file), mPosition(start) {}

    bool isopen() const { return mFile.IsOpen(); }

    ostream& seekp(std::uint32_t position) override;
    std::int64_t tellp() override { return fail() ? -1 : std::int64_t{mPosition}; }
    void BinOutput(void const* source, std::uint32_t count) override;

private:
    FileBuffer_t& mFile;
    std::uint32_t mPosition;
};

}  // namespace dsk
