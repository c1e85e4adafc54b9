// The kinds of field that records have besides numbers and zero-terminated strings.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "GLO_Optional.h"
#include "GLO_Time.h"
#include "IOL_Fields.h"

namespace iov {

// Whatever has Read() and Write() can stand in a description of fields.
template <class T>
concept Field = requires(T& field, bin::istream& in, bin::ostream& out) {
    field.Read(in);
    field.Write(out);
};

bin::istream& operator>>(bin::istream& in, Field auto& field) {
    field.Read(in);
    return in;
}

bin::ostream& operator<<(bin::ostream& out, Field auto const& field) {
    field.Write(out);
    return out;
}

// The base of fields that are one number on the wire.
template <auto Start>
struct Number_t {
    void Read(bin::istream& in) { in >> number; }
    void Write(bin::ostream& out) const { out << number; }

    decltype(Start) number = Start;
};

inline constexpr float gcUnknownFloat = 1.0e25F;
inline constexpr std::uint32_t gcUnknownSeconds = 0xffffffff;

// A measure that may be unknown. Only the mark itself means so: NaN is a value.
struct OptionalFloat_t : Number_t<gcUnknownFloat> {
    glo::Optional_t<double> Value() const;
    void Value(glo::Optional_t<double> const& value);
};

// The receivers' time, if there is one and they can count it.
glo::Optional_t<std::uint32_t> GpsSeconds(glo::Optional_t<glo::Time_t> const& time);

// In the system encoding. The second is the start that takes at most `limit` bytes and splits no character.
std::string Encoded(std::wstring_view text);
std::string Encoded(std::wstring_view text, std::size_t limit);

// The sizes of texts that several records have.
inline constexpr std::uint32_t gcShortIdentSize = 6;
inline constexpr std::uint32_t gcLongIdentSize = 64;
inline constexpr std::uint32_t gcCommentSize = 40;
inline constexpr std::uint32_t gcFacilitySize = 30;
inline constexpr std::uint32_t gcCitySize = 24;
inline constexpr std::uint32_t gcRegionCodeSize = 2;  // Of a state or a country.

// A text of at most so many bytes. It goes out in upper case; it comes in as it is, but for the blanks and then the
// underscores that receivers fill it up with.
class IoString_t {
public:
    explicit IoString_t(std::uint32_t capacity) : mCapacity(capacity) {}

    std::wstring text;

protected:
    void AcceptBytes(std::string_view bytes);
    std::string ProduceBytes(std::size_t limit) const;

    std::uint32_t const mCapacity;
};

// Always of its full size, and without a zero at the end.
class FixedIoString_t : public IoString_t {
public:
    using IoString_t::IoString_t;

    void Read(bin::istream& in);
    void Write(bin::ostream& out) const;
};

class IdentFixedIoString_t : public FixedIoString_t {
public:
    using FixedIoString_t::FixedIoString_t;

    void RemoveSpaces() { std::erase(text, L' '); }
};

// Ends with a zero, which counts. A received one that fills its capacity needs none.
class IdentVariableIoString_t : public IoString_t {
public:
    using IoString_t::IoString_t;

    void Read(bin::istream& in);
    void Write(bin::ostream& out) const;
};

}  // namespace iov
