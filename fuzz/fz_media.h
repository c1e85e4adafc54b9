// A disk image in memory for the harnesses and the seed writer. It grows as it is written, up to 64 MiB.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "DSK_Media.h"
#include "GLO_Exception.h"

namespace fz {

class MemoryMedia_t final : public dsk::Media_t {
public:
    MemoryMedia_t() = default;
    explicit MemoryMedia_t(std::vector<std::uint8_t> content) : bytes(std::move(content)) {}
    std::uint32_t Size() const override { return static_cast<std::uint32_t>(bytes.size()); }
    void Write(void const* data, std::uint32_t count) override {
        // Adds in 64 bits, because a position near the 32-bit limit plus the count would wrap to a
        // small number and pass the test.
        if (std::uint64_t{mPosition} + count > (64u << 20)) throw glo::OutOfRange_t(L"image too large");
        // Only ever grows the image. If a seek went past the end, the gap up to the new data is
        // filled with zeros.
        bytes.resize(std::max<std::size_t>(bytes.size(), std::size_t{mPosition} + count));
        std::copy_n(static_cast<std::uint8_t const*>(data), count, bytes.begin() + mPosition);
        mPosition += count;
    }
    std::uint32_t Read(void* buffer, std::uint32_t count) override {
        // Also keeps the subtraction below from wrapping when the position lies past the end.
        if (mPosition >= Size()) return 0;
        count = std::min(count, Size() - mPosition);
        std::copy_n(bytes.begin() + mPosition, count, static_cast<std::uint8_t*>(buffer));
        mPosition += count;
        return count;
    }
    // Takes any position unchecked: past the end, Read returns 0 and Write either grows the image
    // or throws.
    void Seek(std::uint32_t position) override { mPosition = position; }
    void Flush() override {}
    std::wstring Name() const override { return L"memory"; }
    bool IsReadOnly() const override { return false; }

    std::vector<std::uint8_t> bytes;

private:
    std::uint32_t mPosition = 0;
};

}  // namespace fz
