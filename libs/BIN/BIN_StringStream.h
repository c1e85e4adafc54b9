#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "BIN_Stream.h"

namespace bin {

// A stream over bytes of its own, with one position for reading and one for writing.
// Once eof is set only clear() removes it: neither seeking nor writing does.
class stringstream : public iostream {
public:
    stringstream() = default;
    explicit stringstream(std::vector<std::uint8_t> content) : mBytes(std::move(content)) {}

    // All of the content, whatever the positions.
    std::vector<std::uint8_t> const& bytes() const { return mBytes; }
    std::string str() const { return {mBytes.begin(), mBytes.end()}; }

    istream& ignore(std::uint32_t count) override;
    int peek() override;
    istream& seekg(std::uint32_t position) override;
    std::int64_t tellg() override { return bad() ? -1 : std::int64_t{mReadPosition}; }
    void BinInput(void* destination, std::uint32_t count) override;
    std::uint32_t RemainingSize() override { return static_cast<std::uint32_t>(mBytes.size()) - mReadPosition; }

    ostream& seekp(std::uint32_t position) override;  // Beyond the end, it fills the gap with zeros.
    std::int64_t tellp() override { return mWritePosition; }
    void BinOutput(void const* source, std::uint32_t count) override;

protected:
    std::string_view Lookahead() override;

private:
    void Advance(std::uint32_t count);

    std::vector<std::uint8_t> mBytes;
    std::uint32_t mReadPosition = 0;
    std::uint32_t mWritePosition = 0;
};

}  // namespace bin
