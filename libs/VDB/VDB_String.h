#pragma once

#include <string>
#include <utility>

#include "VDB_Stored.h"

namespace vdb {

// A text that is stored in UTF-8, or before data version 109 in the system encoding. It leaves the stream set to that.
class String_t : public std::wstring {
public:
    String_t() = default;
    String_t(std::wstring text) : std::wstring(std::move(text)) {}
    String_t(wchar_t const* text) : std::wstring(text) {}

    void Write(doc::Output_t& out) const;
    void Read(doc::Input_t& in);
};

// Reading an unknown text does not clear a known one, so read into a fresh field.
class OptionalString_t : public glo::Optional_t<std::wstring> {
public:
    using Optional_t::Optional_t;
    OptionalString_t(Optional_t text) : Optional_t(std::move(text)) {}

    void Write(doc::Output_t& out) const;
    void Read(doc::Input_t& in);
};

}  // namespace vdb
