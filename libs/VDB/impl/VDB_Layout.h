// A layout lists the stored fields of a type once, for both directions. It is called with a doc::Output_t and a
// constant value, or with a doc::Input_t and a fresh one.
#pragma once

#include <cstdint>
#include <type_traits>
#include <utility>

#include "GLO_Cast.h"
#include "VDB_Stored.h"

namespace vdb {

// Whether the document has what came with this data version.
bool Since(auto const& document, doc::Version_t version) {
    return document.Info().AppDataVersion() >= version;
}

// Damage that a reader finds for itself makes the stream bad.
inline void Require(doc::Input_t& in, bool isValid) {
    if (!isValid) in.Stream().setstate(bin::ios::badbit);
}

template <class T>
concept Enumeration = std::is_enum_v<T>;

template <Enumeration T>
doc::Output_t& operator<<(doc::Output_t& out, T value) {
    return out << static_cast<std::underlying_type_t<T>>(value);
}

template <Enumeration T>
doc::Input_t& operator>>(doc::Input_t& in, T& value) {
    if (std::underlying_type_t<T> number{}; in >> number) value = static_cast<T>(number);
    return in;
}

// For an enumeration that has an IsValid().
template <Enumeration T>
doc::Input_t& ReadValid(doc::Input_t& in, T& value) {
    if (std::underlying_type_t<T> number{}; in >> number) {
        Require(in, IsValid(static_cast<T>(number)));
        if (in) value = static_cast<T>(number);
    }
    return in;
}

void Transfer(doc::Output_t& out, auto const&... fields) {
    (out << ... << fields);
}

void Transfer(doc::Input_t& in, auto&... fields) {
    (in >> ... >> fields);
}

inline constexpr auto gcPlainLayout = [](auto& document, auto& value) { Transfer(document, value); };

// A number that is stored as another type.
template <class As, class T>
void TransferAs(doc::Output_t& out, T const& field) {
    out << static_cast<As>(field);
}

template <class As, class T>
void TransferAs(doc::Input_t& in, T& field) {
    if (As stored{}; in >> stored) field = stored;
}

// A list is a count and its elements.
template <class List, class Layout = decltype(gcPlainLayout)>
void TransferList(doc::Output_t& out, List const& list, Layout layout = {}) {
    out << glo::small_cast<std::uint32_t>(list.size());
    for (auto const& element : list) layout(out, element);
}

// The count is not trusted: the list grows only by what is really there.
template <class List, class Layout = decltype(gcPlainLayout)>
void TransferList(doc::Input_t& in, List& list, Layout layout = {}) {
    std::uint32_t count = 0;
    for (in >> count; in && count > 0; --count) {
        typename List::value_type element;
        layout(in, element);
        if (in) list.push_back(std::move(element));
    }
}

// Reads a fresh value, and gives it to the target only if all went well.
template <class T, class Layout>
void ReadWhole(doc::Input_t& in, T& target, Layout layout) {
    T fresh;
    layout(in, fresh);
    if (in) target = std::move(fresh);
}

}  // namespace vdb
