// How a receiver shows an item. The numbers are the database's own; each receiver has a table for them.
#pragma once

#include <cstdint>

#include "DOC_Document.h"

namespace vdb {

enum class Symbol_t : std::int32_t {
    Plain = 18,
    Default = 141,
    LastBuiltIn = 248,
    FirstCustom = 500,
    LastCustom = 563
};
enum class DisplayMode_t : std::int32_t { First = 0, Default = 1, Last = 2 };
enum class Color_t : std::int32_t { Default = 0, RouteDefault = 14, Last = 17 };

bool IsValid(Symbol_t symbol);
bool IsValid(DisplayMode_t mode);
bool IsValid(Color_t color);

// What an old data version lacks is written as the plain symbol or the default colour.
// Reading a value that is not valid makes the stream bad.
doc::Output_t& operator<<(doc::Output_t& out, Symbol_t symbol);
doc::Input_t& operator>>(doc::Input_t& in, Symbol_t& symbol);
doc::Output_t& operator<<(doc::Output_t& out, DisplayMode_t mode);
doc::Input_t& operator>>(doc::Input_t& in, DisplayMode_t& mode);
doc::Output_t& operator<<(doc::Output_t& out, Color_t color);
doc::Input_t& operator>>(doc::Input_t& in, Color_t& color);

}  // namespace vdb
