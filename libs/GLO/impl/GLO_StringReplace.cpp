/*
 * Fills placeholders of the form %1$@ to %9$@ with numbered items, in one pass from left to right.
 * Wide and narrow overloads share one template.
 */
#include "GLO_StringReplace.h"

#include <bitset>

namespace glo {
namespace {

template <class Text>
Text Filled(Text const& text, std::vector<Text> const& items, Origin_t origin) {
    Text const marker{'$', '@'};
    Text result;
    std::bitset<9> used;
    std::size_t copied = 0;
    for (auto at = text.find(marker); at != Text::npos; at = text.find(marker, copied)) {
        // The search finds "$@", and the percent sign and digit are checked backwards from it. In
        // "%10$@" a 1 stands where the percent sign must be, so it fails.
        Assert(at >= copied + 2 && text[at - 2] == '%' && text[at - 1] >= '1' && text[at - 1] <= '9', origin);
        std::size_t const index = text[at - 1] - '1';
        Assert(index < items.size(), origin);
        // An inserted item is not searched again, so "%2$@" inside one stays as it is.
        result.append(text, copied, at - 2 - copied).append(items[index]);
        used.set(index);
        copied = at + marker.size();
    }
    // An item may appear repeatedly, but none may go unused.
    Assert(used.count() == items.size(), origin);
    return result.append(text, copied);
}

}  // namespace

std::wstring StringReplaceCopy(std::wstring const& text, Items_t<std::wstring> const& items, Origin_t origin) {
    return Filled(text, items, origin);
}

std::string StringReplaceCopy(std::string const& text, Items_t<std::string> const& items, Origin_t origin) {
    return Filled(text, items, origin);
}

void StringReplace(std::wstring& text, Items_t<std::wstring> const& items, Origin_t origin) {
    text = Filled(text, items, origin);
}

void StringReplace(std::string& text, Items_t<std::string> const& items, Origin_t origin) {
    text = Filled(text, items, origin);
}

}  // namespace glo
