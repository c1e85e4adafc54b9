/*
 * Keeps the waypoint category names in values under a settings key and tells listeners when one is
 * set. The names are loaded once, by the first call of CategoryNames or SetCategoryName, and
 * callers of WaypointCategoryNames share one instance.
 */
#include "VDB_CategoryNames.h"

#include "VDB_Text.h"
#include "VDB_Waypoint.h"

namespace vdb {
namespace {

constexpr std::size_t cLongestName = 16;

}  // namespace

void WaypointCategoryNames_t::LoadCategories() {
    if (!mNames.empty()) return;
    win::RegKey_t const key(win::SettingsKey(), L"WaypointCategoryNames");
    for (std::size_t index = 0; index < gcCategoryCount; ++index) {
        std::wstring const number = std::to_wstring(index + 1);
        auto const& fallback = mDefaults.emplace_back(win::Localized(TextId(L"Category " + number)));
        auto& name = mNames.emplace_back(key, L"Category" + number, fallback);
        // A stored name of 16 characters stays; one of 17 is replaced by the default.
        if (name.Get().size() > cLongestName) name.Set(fallback);
    }
}

std::vector<std::wstring> WaypointCategoryNames_t::CategoryNames() {
    LoadCategories();
    std::vector<std::wstring> names;
    for (auto const& name : mNames) names.push_back(name.Get());
    return names;
}

void WaypointCategoryNames_t::SetCategoryName(std::size_t index, std::wstring const& name) {
    LoadCategories();
    mNames.at(index).Set(name);
    for (auto* const listener : std::set(mListeners)) {  // A copy, as a listener may remove itself or another.
        // The copy can still hold a listener that an earlier call has removed, so its pointer is
        // used only after this check.
        if (mListeners.contains(listener)) listener->CategoryNamesChanged();
    }
}

void WaypointCategoryNames_t::AddListener(WptCatNamesListener_t* listener) {
    glo::Assert(listener != nullptr);
    mListeners.insert(listener);
}

WaypointCategoryNames_t& WaypointCategoryNames() {
    static WaypointCategoryNames_t names;
    return names;
}

}  // namespace vdb
