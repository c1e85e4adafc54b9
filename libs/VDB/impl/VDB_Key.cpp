#include "VDB_Key.h"

#include "GLO_NoCase.h"
#include "VDB_Layout.h"
#include "VDB_Text.h"

namespace vdb {
namespace {

constexpr auto cRouteIdLayout = [](auto& document, auto& id) { Transfer(document, id.name, id.autoName); };

}  // namespace

Name_t::Name_t(std::wstring text) : mText(WithoutTrailingBlanks(std::move(text))) {
    // A default name has no key at all, and must equal every name that collates as nothing.
    static std::string const keyOfNothing = glo::NoCaseKey({});
    if (std::string key = glo::NoCaseKey(mText); key != keyOfNothing) mCollationKey = std::move(key);
}

void Name_t::Write(doc::Output_t& out) const {
    out << mText;
}

void Name_t::Read(doc::Input_t& in) {
    if (String_t text; in >> text) *this = Name_t(std::move(text));
}

void RouteId_t::Write(doc::Output_t& out) const {
    cRouteIdLayout(out, *this);
}

void RouteId_t::Read(doc::Input_t& in) {
    ReadWhole(in, *this, cRouteIdLayout);
}

}  // namespace vdb
