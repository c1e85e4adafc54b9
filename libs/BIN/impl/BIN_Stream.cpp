/*
 * Builds the typed and text operations on a few primitives that the concrete streams supply:
 * BinInput(), BinOutput(), Lookahead(), ignore() and RemainingSize(). Wide text passes through the
 * byte string operators, so its encoding must be set first.
 */
#include "BIN_Stream.h"

#include <algorithm>
#include <utility>

#include "GLO_Cast.h"
#include "GLO_Time.h"

namespace bin {

istream& istream::operator>>(bool& value) {
    if (std::uint8_t byte = 0; *this >> byte) value = byte != 0;
    return *this;
}

istream& istream::operator>>(std::string& text) {
    std::string collected;
    // Takes what Lookahead() offers up to a zero, then one byte singly. That byte is the zero, or
    // the start of the next run when the lookahead stopped short. If the stream ends first, text
    // keeps its old value although the bytes are consumed.
    while (!fail()) {
        std::string_view run = Lookahead();
        run = run.substr(0, run.find('\0'));
        collected += run;
        ignore(static_cast<std::uint32_t>(run.size()));

        char next = 0;
        if (!(*this >> next)) break;
        if (next == 0) {
            text = std::move(collected);
            break;
        }
        collected += next;
    }
    return *this;
}

istream& istream::operator>>(std::wstring& text) {
    glo::Assert(mEncoding.IsKnown());
    std::string bytes;
    *this >> bytes;
    text = glo::wstring(bytes, mEncoding.Value());
    return *this;
}

istream& istream::operator>>(setencoding const& encoding) {
    encodingg(encoding);
    return *this;
}

int istream::get() {
    std::uint8_t byte = 0;
    *this >> byte;
    return byte;
}

istream& istream::read(char* destination, std::uint32_t count) {
    // Asking for 10 bytes where 3 are left reads 3 and does not fail, so callers must look at
    // gcount().
    count = std::min(count, RemainingSize());
    BinInput(destination, count);
    mLastReadCount = fail() ? 0 : count;
    return *this;
}

ostream& ostream::operator<<(std::string_view text) {
    return write(text).put(0);
}

ostream& ostream::operator<<(std::wstring_view text) {
    glo::Assert(mEncoding.IsKnown());
    return *this << glo::string(text, mEncoding.Value());
}

ostream& ostream::operator<<(setencoding const& encoding) {
    encodingp(encoding);
    return *this;
}

ostream& ostream::write(char const* source, std::uint32_t count) {
    BinOutput(source, count);
    return *this;
}

ostream& ostream::write(std::span<std::uint8_t const> bytes) {
    BinOutput(bytes.data(), glo::small_cast<std::uint32_t>(bytes.size()));
    return *this;
}

ostream& ostream::write(std::string_view bytes) {
    return write(bytes.data(), glo::small_cast<std::uint32_t>(bytes.size()));
}

ostream& ostream::fill(char byte, std::uint32_t count) {
    return count == 0 ? *this : write(std::string(count, byte));
}

ostream& operator<<(ostream& out, glo::Time_t const& time) {
    return out << time.Seconds();
}

istream& operator>>(istream& in, glo::Time_t& time) {
    if (std::int32_t seconds = 0; in >> seconds) time.Set(seconds);
    return in;
}

}  // namespace bin
