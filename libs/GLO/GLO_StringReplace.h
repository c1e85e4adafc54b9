// Fills the placeholders "%1$@" to "%9$@". Every item must be used and every placeholder must have one, or the
// caller has failed an assertion. An inserted item is not scanned again.
#pragma once

#include <initializer_list>
#include <string>
#include <vector>

#include "GLO_Assert.h"

namespace glo {

// One item, a braced list of items or a vector of them.
template <class Text>
struct Items_t : std::vector<Text> {
    Items_t() = default;
    Items_t(std::initializer_list<Text> items) : std::vector<Text>(items) {}
    Items_t(std::vector<Text> items) : std::vector<Text>(std::move(items)) {}
    Items_t(Text const& item) : std::vector<Text>{item} {}
    Items_t(typename Text::value_type const* item) : std::vector<Text>{Text(item)} {}
};

std::wstring StringReplaceCopy(std::wstring const& text, Items_t<std::wstring> const& items, Origin_t origin = {});
std::string StringReplaceCopy(std::string const& text, Items_t<std::string> const& items, Origin_t origin = {});

void StringReplace(std::wstring& text, Items_t<std::wstring> const& items, Origin_t origin = {});
void StringReplace(std::string& text, Items_t<std::string> const& items, Origin_t origin = {});

}  // namespace glo
