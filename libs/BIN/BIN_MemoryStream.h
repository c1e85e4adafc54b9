// Streams over the caller's memory. They know no end: the memory must hold whatever is read or written.
#pragma once

#include <cstdint>

#include "BIN_Stream.h"

namespace bin {

// Holds pointers only, so the memory must outlive the stream.
class imemstream final : public istream {
public:
    explicit imemstream(std::uint8_t const* start) : mStart(start), mCurrent(start) {}

    istream& ignore(std::uint32_t count) override;
    // Any state bit, eof included, gives -1; otherwise the byte comes as 0 to 255 and cannot be
    // taken for the end.
    int peek() override { return good() ? *mCurrent : -1; }
    istream& seekg(std::uint32_t position) override;
    // Only bad hides the position; after a plain fail it is still given.
    std::int64_t tellg() override { return bad() ? -1 : mCurrent - mStart; }
    void BinInput(void* destination, std::uint32_t count) override;
    // With no end known, the largest count is reported, whatever has been read.
    std::uint32_t RemainingSize() override { return UINT32_MAX; }

private:
    std::uint8_t const* mStart;
    std::uint8_t const* mCurrent;
};

class omemstream final : public ostream {
public:
    explicit omemstream(std::uint8_t* start) : mStart(start), mCurrent(start) {}

    ostream& seekp(std::uint32_t position) override;
    // Unlike the reader's, this position is given whatever the state.
    std::int64_t tellp() override { return mCurrent - mStart; }
    void BinOutput(void const* source, std::uint32_t count) override;

private:
    std::uint8_t* mStart;
    std::uint8_t* mCurrent;
};

}  // namespace bin
