/*
 * Finds the text for a key in the property list of the app's language and fills in its
 * placeholders on request.
 */
#include "GLO_Resource.h"

#include "GLO_Language.h"
#include "Platform_Encoding.h"
#include "Platform_Folders.h"
#include "Platform_PropertyList.h"

namespace win {
namespace {

constexpr wchar_t cDefaultTable[] = L"Localizable";

std::wstring LookUp(ResourceId_t const& id) {
    std::wstring const language = platform::FromNative(AppLocalization().name);
    // An id without a table uses the default one.
    std::wstring const name = id.Table().empty() ? cDefaultTable : id.Table();
    auto const table =
        platform::ReadPropertyList(platform::ResourceFolder() + L"/Strings/" + language + L"/" + name + L".plist");
    auto const* const text = table ? platform::Find<std::wstring>(*table, id.Key()) : nullptr;
    // A missing table or entry yields the key itself, so keys must be readable as text.
    return text ? *text : id.Key();
}

}  // namespace

WResourceString_t::WResourceString_t(ResourceId_t id) : mId(std::move(id)), mText(LookUp(mId)) {}

std::wstring Localized(ResourceId_t const& id, glo::Items_t<std::wstring> const& items, glo::Origin_t origin) {
    return glo::StringReplaceCopy(LookUp(id), items, origin);
}

}  // namespace win
