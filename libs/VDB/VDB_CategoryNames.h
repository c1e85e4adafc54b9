#pragma once

#include <cstddef>
#include <set>
#include <string>
#include <vector>

#include "GLO_NonCopyable.h"
#include "WIN_RegValue.h"

namespace vdb {

class WptCatNamesListener_t {
public:
    virtual ~WptCatNamesListener_t() = default;

    virtual void CategoryNamesChanged() = 0;
};

// The user's names for the sixteen category bits of a waypoint, kept in the settings and loaded when first needed.
// An index that is not in the list raises std::out_of_range.
class WaypointCategoryNames_t : glo::NonCopyable_t {
public:
    void LoadCategories();  // A stored name of more than 16 characters is replaced by its default.

    std::vector<std::wstring> CategoryNames();
    void SetCategoryName(std::size_t index, std::wstring const& name);

    // These two know only of what is loaded.
    std::vector<std::wstring> DefaultValues() const { return mDefaults; }
    std::wstring const& DefaultValue(std::size_t index) const { return mDefaults.at(index); }

    void AddListener(WptCatNamesListener_t* listener);
    void RemoveListener(WptCatNamesListener_t* listener) { mListeners.erase(listener); }

private:
    friend WaypointCategoryNames_t& WaypointCategoryNames();

    WaypointCategoryNames_t() = default;

    std::vector<win::RegValue_t<std::wstring>> mNames;
    std::vector<std::wstring> mDefaults;
    std::set<WptCatNamesListener_t*> mListeners;
};

WaypointCategoryNames_t& WaypointCategoryNames();

}  // namespace vdb
