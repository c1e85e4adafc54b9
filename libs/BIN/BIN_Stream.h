// Little-endian binary streams. They report through their state: read or write a group of values, then test the stream.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

#include "GLO_Encoding.h"
#include "GLO_NonCopyable.h"
#include "GLO_Optional.h"

namespace glo {
class Time_t;
}

namespace bin {

static_assert(std::endian::native == std::endian::little, "numbers go to the streams as they lie in memory");

template <class T, class... Types>
concept OneOf = (std::is_same_v<T, Types> || ...);

// What has a fixed width on a stream. 64-bit numbers are `long long`, so that a std::size_t does not compile.
template <class T>
concept Number = OneOf<T, char, std::int8_t, std::uint8_t, std::int16_t, std::uint16_t, std::int32_t, std::uint32_t,
                       long long, unsigned long long, float, double>;

// The state of a stream. Reading the last byte sets eof, so good() is false after a complete read: test !fail().
class ios : glo::NonCopyable_t {
public:
    using iostate = std::uint32_t;
    static constexpr iostate goodbit = 0;
    static constexpr iostate badbit = 1;
    static constexpr iostate failbit = 2;
    static constexpr iostate eofbit = 4;

    virtual ~ios() = default;

    bool good() const { return mState == goodbit; }
    bool bad() const { return (mState & badbit) != 0; }
    bool fail() const { return (mState & (badbit | failbit)) != 0; }
    bool eof() const { return (mState & eofbit) != 0; }
    bool operator!() const { return fail(); }
    explicit operator bool() const { return !fail(); }

    iostate rdstate() const { return mState; }
    void clear(iostate bits = goodbit) { mState = bits & (badbit | failbit | eofbit); }
    void setstate(iostate bits) { clear(mState | bits); }
    void clearstate(iostate bits) { mState &= ~bits; }

private:
    iostate mState = goodbit;
};

// Sets the encoding of wide strings: out << setencoding(1252) << name.
struct setencoding : glo::Optional_t<glo::Encoding_t> {
    explicit setencoding(glo::Encoding_t encoding) : Optional_t(encoding) {}
};

// A read that fails consumes nothing and leaves its target as it was, and a failed stream does nothing more.
class istream : public virtual ios {
public:
    template <Number T>
    istream& operator>>(T& value) {
        BinInput(&value, sizeof value);
        return *this;
    }
    istream& operator>>(bool& value);
    istream& operator>>(std::string& text);   // Through a zero byte.
    istream& operator>>(std::wstring& text);  // The same, decoded. The exception: failure empties the target.
    istream& operator>>(setencoding const& encoding);

    int get();
    istream& read(char* destination, std::uint32_t count);  // As many as there are; gcount() tells.
    std::uint32_t gcount() const { return mLastReadCount; }

    // Must be known before a wide string is read.
    glo::Optional_t<glo::Encoding_t> const& encodingg() const { return mEncoding; }
    void encodingg(glo::Optional_t<glo::Encoding_t> const& encoding) { mEncoding = encoding; }

    virtual istream& ignore(std::uint32_t count) = 0;
    virtual int peek() = 0;  // -1 at the end.
    virtual istream& seekg(std::uint32_t position) = 0;
    virtual std::int64_t tellg() = 0;                                   // -1 when there is no position.
    virtual void BinInput(void* destination, std::uint32_t count) = 0;  // All of them, or none and fail.
    virtual std::uint32_t RemainingSize() = 0;

protected:
    // Some of the next bytes, if they are at hand without consuming them. It lets strings be read in bulk.
    virtual std::string_view Lookahead() { return {}; }

private:
    std::uint32_t mLastReadCount = 0;
    glo::Optional_t<glo::Encoding_t> mEncoding;
};

class ostream : public virtual ios {
public:
    template <Number T>
    ostream& operator<<(T value) {
        BinOutput(&value, sizeof value);
        return *this;
    }
    template <OneOf<bool> T>
    ostream& operator<<(T value) {
        return put(value ? 1 : 0);
    }
    ostream& operator<<(std::string_view text);   // With a zero byte after it.
    ostream& operator<<(std::wstring_view text);  // The same, encoded.
    ostream& operator<<(setencoding const& encoding);

    // The same as streaming each number in turn, but in one write.
    template <Number... T>
    ostream& pack(T... values) {
        char bytes[(sizeof values + ...)];
        char* next = bytes;
        ((std::memcpy(next, &values, sizeof values), next += sizeof values), ...);
        return write(bytes, sizeof bytes);
    }

    ostream& put(std::uint8_t byte) { return *this << byte; }
    ostream& write(char const* source, std::uint32_t count);
    ostream& write(std::span<std::uint8_t const> bytes);
    ostream& write(std::string_view bytes);
    ostream& fill(char byte, std::uint32_t count);

    // Must be known before a wide string is written.
    glo::Optional_t<glo::Encoding_t> const& encodingp() const { return mEncoding; }
    void encodingp(glo::Optional_t<glo::Encoding_t> const& encoding) { mEncoding = encoding; }

    virtual ostream& seekp(std::uint32_t position) = 0;
    virtual std::int64_t tellp() = 0;  // -1 when there is no position.
    virtual void BinOutput(void const* source, std::uint32_t count) = 0;

private:
    glo::Optional_t<glo::Encoding_t> mEncoding;
};

// Both directions over one state.
class iostream : public istream, public ostream {};

// Signed 32-bit seconds since 1970.
ostream& operator<<(ostream& out, glo::Time_t const& time);
istream& operator>>(istream& in, glo::Time_t& time);

}  // namespace bin
