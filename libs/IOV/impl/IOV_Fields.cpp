/*
 * Converts single values between the database's types and the bytes of a record. Unknown numbers
 * travel as a marker value, and text travels in the system encoding. On reading, the string fields
 * collect raw bytes and pass them to AcceptBytes; on writing, they take upper-case bytes, cut to a
 * limit, from ProduceBytes.
 */
#include "IOV_Fields.h"

#include "GLO_Text.h"
#include "IOA_Time.h"

namespace iov {

glo::Optional_t<double> OptionalFloat_t::Value() const {
    if (number == gcUnknownFloat) return {};
    return number;
}

void OptionalFloat_t::Value(glo::Optional_t<double> const& value) {
    number = static_cast<float>(value.ValueOr(gcUnknownFloat));
}

glo::Optional_t<std::uint32_t> GpsSeconds(glo::Optional_t<glo::Time_t> const& time) {
    // The result is unsigned, so a time before the epoch counts as unknown.
    if (!time.IsKnown() || time.Value() < ioa::GpsEpoch()) return {};
    return ioa::Time_t(time.Value()).Seconds();
}

std::string Encoded(std::wstring_view text) {
    return glo::string(text, win::SystemEncoding());
}

std::string Encoded(std::wstring_view text, std::size_t limit) {
    return std::string(glo::CutAtCharacter(Encoded(text), win::SystemEncoding(), limit));
}

void IoString_t::AcceptBytes(std::string_view bytes) {
    text = glo::wstring(bytes, win::SystemEncoding());
    // For text that is nothing but filler, find_last_not_of gives npos, and npos + 1 is 0, so all
    // of it goes.
    for (wchar_t const filler : {L' ', L'_'}) text.erase(text.find_last_not_of(filler) + 1);
}

std::string IoString_t::ProduceBytes(std::size_t limit) const {
    return Encoded(glo::toupperstr(text), limit);
}

void FixedIoString_t::Read(bin::istream& in) {
    std::string bytes(mCapacity, '\0');
    in.BinInput(bytes.data(), mCapacity);
    std::erase(bytes, '\0');
    // After a failed read the text keeps its old value.
    if (in) AcceptBytes(bytes);
}

void FixedIoString_t::Write(bin::ostream& out) const {
    std::string bytes = ProduceBytes(mCapacity);
    bytes.resize(mCapacity, ' ');
    out.write(bytes);
}

void IdentVariableIoString_t::Read(bin::istream& in) {
    std::string bytes;
    for (char byte = 0; bytes.size() < mCapacity && in >> byte && byte != 0;) bytes += byte;
    if (in) AcceptBytes(bytes);
}

void IdentVariableIoString_t::Write(bin::ostream& out) const {
    out << ProduceBytes(mCapacity - 1);
}

}  // namespace iov
