// Localized texts. A text is named by its English wording, which is also what shows when there is no translation.
#pragma once

#include <string>
#include <utility>

#include "GLO_StringReplace.h"

namespace win {

class ResourceId_t {
public:
    ResourceId_t() = default;
    explicit ResourceId_t(std::wstring key) : mKey(std::move(key)) {}
    ResourceId_t(std::wstring key, std::wstring table) : mKey(std::move(key)), mTable(std::move(table)) {}

    std::wstring const& Key() const { return mKey; }      // The English text, or a resource file's name.
    std::wstring const& Table() const { return mTable; }  // Empty for the default table.

    bool operator==(ResourceId_t const&) const = default;

private:
    std::wstring mKey;
    std::wstring mTable;
};

// The text of an id in the application's language, from the resource Strings/LANGUAGE/TABLE.plist.
class WResourceString_t {
public:
    explicit WResourceString_t(ResourceId_t id);

    std::wstring const& Str() const { return mText; }
    ResourceId_t const& ResourceId() const { return mId; }

    std::wstring Replace(glo::Items_t<std::wstring> const& items, glo::Origin_t origin = {}) const {
        return glo::StringReplaceCopy(mText, items, origin);
    }

private:
    ResourceId_t mId;
    std::wstring mText;
};

// Looks a text up and fills it in one step: Localized({L"%1$@ KB", L"WIN"}, count).
std::wstring Localized(ResourceId_t const& id, glo::Items_t<std::wstring> const& items = {}, glo::Origin_t origin = {});

}  // namespace win
