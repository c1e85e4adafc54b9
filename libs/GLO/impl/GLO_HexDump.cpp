#include "GLO_HexDump.h"

#include <iomanip>
#include <ostream>

#include "GLO_Text.h"

namespace {

constexpr std::size_t cRowSize = 16;

// `shown` is the text column, which has a character for each byte or is empty.
template <class Char>
void Dump(std::string_view bytes, std::string const& shown, bool alwaysClose, std::basic_ostream<Char>& out) {
    out << std::hex << std::setfill(Char{'0'});
    for (std::size_t offset = 0; offset < bytes.size(); offset += cRowSize) {
        std::string_view const row = bytes.substr(offset, cRowSize);
        out << std::setw(4) << (offset & 0xFFFF) << ": ";
        for (char const byte : row) out << std::setw(2) << unsigned{static_cast<std::uint8_t>(byte)} << ' ';
        out << std::string(3 * (cRowSize - row.size()) + 2, ' ').c_str();
        if (!shown.empty()) out << shown.substr(offset, cRowSize).c_str();
        out << '\n';
    }
    if (alwaysClose && bytes.size() % cRowSize == 0) out << "  \n";
}

std::string TextColumn(std::string_view bytes, glo::Encoding_t encoding) {
    std::string shown;
    for (char const byte : bytes) shown += glo::IsPrintable(byte, encoding) ? byte : '.';
    return shown;
}

}  // namespace

void glo::HexValueDump(char const* first, char const* last, std::wostream& out, bool withText) {
    std::string_view const bytes(first, last);
    Dump(bytes, withText ? TextColumn(bytes, win::AsciiEncoding()) : "", withText, out);
}

void utl::HexDump(std::string_view bytes, std::ostream& out) {
    Dump(bytes, TextColumn(bytes, win::SystemEncoding()), false, out);
}
