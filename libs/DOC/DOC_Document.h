// A document is a binary stream together with its header, which tells each type what fields it has in this version.
// A type joins in by declaring operator<<(doc::Output_t&, T const&) and operator>>(doc::Input_t&, T&) beside itself.
#pragma once

#include <string>
#include <utility>

#include "BIN_Record.h"
#include "BIN_Stream.h"
#include "DOC_Info.h"
#include "GLO_Optional.h"
#include "GLO_Time.h"

namespace doc {

class Output_t {
public:
    Output_t(Info_t info, bin::ostream& out) : mInfo(std::move(info)), mOut(out) { mOut << mInfo; }
    Output_t(bin::ostream& out, Info_t info) : mInfo(std::move(info)), mOut(out) {}  // Writes no header.

    Info_t const& Info() const { return mInfo; }
    bin::ostream& Stream() const { return mOut; }
    explicit operator bool() const { return !mOut.fail(); }

private:
    Info_t mInfo;
    bin::ostream& mOut;
};

class Input_t {
public:
    explicit Input_t(bin::istream& in) : mIn(in) { mIn >> mInfo; }
    Input_t(bin::istream& in, Info_t info) : mInfo(std::move(info)), mIn(in) {}  // Reads no header.

    Info_t const& Info() const { return mInfo; }
    bin::istream& Stream() const { return mIn; }
    explicit operator bool() const { return !mIn.fail(); }

private:
    Info_t mInfo;
    bin::istream& mIn;
};

// What a document stores just as the stream does.
template <class T>
concept PlainField = bin::Number<T> || bin::OneOf<T, bool, std::string, std::wstring, glo::Time_t, bin::record_t>;

template <PlainField T>
Output_t& operator<<(Output_t& out, T const& value) {
    out.Stream() << value;
    return out;
}

template <PlainField T>
Input_t& operator>>(Input_t& in, T& value) {
    in.Stream() >> value;
    return in;
}

inline Output_t& operator<<(Output_t& out, bin::setencoding const& encoding) {
    out.Stream() << encoding;
    return out;
}

inline Input_t& operator>>(Input_t& in, bin::setencoding const& encoding) {
    in.Stream() >> encoding;
    return in;
}

// An optional field is a flag and its value. Old documents have a value to be ignored where it is unknown.
inline bool PadsUnknownFields(Info_t const& info) {
    return info.HeaderVersion() <= 101;
}

template <class T>
Output_t& operator<<(Output_t& out, glo::Optional_t<T> const& field) {
    out << field.IsKnown();
    if (field.IsKnown()) {
        out << field.Value();
    } else if (PadsUnknownFields(out.Info())) {
        out << T();
    }
    return out;
}

template <class T>
Input_t& operator>>(Input_t& in, glo::Optional_t<T>& field) {
    bool isKnown = false;
    if (!(in >> isKnown)) return in;
    if (isKnown || PadsUnknownFields(in.Info())) {
        T value = T();
        if (!(in >> value)) return in;
        if (isKnown) field.Value(std::move(value));
    }
    if (!isKnown) field.MakeUnknown();
    return in;
}

}  // namespace doc
