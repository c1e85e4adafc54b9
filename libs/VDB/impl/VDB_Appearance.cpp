#include "VDB_Appearance.h"

#include "VDB_Layout.h"

namespace vdb {
namespace {

// Each data version brought the symbols from this one upwards.
constexpr struct {
    doc::Version_t version;
    Symbol_t first;
} cNewSymbols[] = {{106, Symbol_t{140}}, {109, Symbol_t{221}}};

}  // namespace

bool IsValid(Symbol_t symbol) {
    return (symbol >= Symbol_t{0} && symbol <= Symbol_t::LastBuiltIn) ||
           (symbol >= Symbol_t::FirstCustom && symbol <= Symbol_t::LastCustom);
}

bool IsValid(DisplayMode_t mode) {
    return mode >= DisplayMode_t::First && mode <= DisplayMode_t::Last;
}

bool IsValid(Color_t color) {
    return color >= Color_t::Default && color <= Color_t::Last;
}

doc::Output_t& operator<<(doc::Output_t& out, Symbol_t symbol) {
    for (auto const& [version, first] : cNewSymbols) {
        if (!Since(out, version) && symbol >= first) symbol = Symbol_t::Plain;
    }
    return out << static_cast<std::int32_t>(symbol);
}

doc::Input_t& operator>>(doc::Input_t& in, Symbol_t& symbol) {
    return ReadValid(in, symbol);
}

doc::Output_t& operator<<(doc::Output_t& out, DisplayMode_t mode) {
    return out << static_cast<std::int32_t>(mode);
}

doc::Input_t& operator>>(doc::Input_t& in, DisplayMode_t& mode) {
    return ReadValid(in, mode);
}

doc::Output_t& operator<<(doc::Output_t& out, Color_t color) {
    if (!Since(out, 106) && color == Color_t::Last) color = Color_t::Default;
    return out << static_cast<std::int32_t>(color);
}

doc::Input_t& operator>>(doc::Input_t& in, Color_t& color) {
    return ReadValid(in, color);
}

}  // namespace vdb
