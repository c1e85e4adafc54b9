/*
 * Stores each product's last view and its restriction message setting under a key named after the
 * product's decimal id. These values are raw bytes, and one that is missing or of the wrong length
 * reads as unknown, so callers get no view or the default rather than an error. Registry() creates
 * the one shared instance at its first call.
 */
#include "TDB_Registry.h"

#include <cmath>

#include "GLO_Cast.h"

namespace tdb {
namespace {

constexpr std::uint32_t cFirstMruProduct = 1;
constexpr wchar_t cCenter[] = L"MRUCenter";
constexpr wchar_t cScale[] = L"MRUScale";
constexpr wchar_t cRestrictionMessage[] = L"RestrictionMessage";

// In semicircles.
struct StoredCenter_t {
    // The struct is stored byte for byte, longitude first, so changing the order would swap the
    // coordinates of views already saved.
    double lon;
    double lat;
};

// Unknown when the item is missing or of another length.
template <class T>
glo::Optional_t<T> Stored(win::RegKey_t const& key, std::wstring const& name) {
    T value{};
    if (key.GetBinaryValue(name, &value, sizeof value) != std::int32_t{sizeof value}) return {};
    return value;
}

}  // namespace

Registry_t::Registry_t()
    : mMruProduct(win::SettingsKey(), L"MRUProduct", cFirstMruProduct), mProductsKey(win::SettingsKey(), L"Products") {}

glo::Optional_t<Registry_t::ProductViewData_t> Registry_t::ProductView(std::uint32_t id) const {
    win::RegKey_t const key = ProductKey(id);
    if (!key.ValueExists(cCenter) || !key.ValueExists(cScale)) return {};
    auto const center = Stored<StoredCenter_t>(key, cCenter);
    auto const scale = Stored<double>(key, cScale);
    if (!center.IsKnown() || !scale.IsKnown()) return {};

    double const lat = glo::Round(center.Value().lat);
    double const lon = glo::Round(center.Value().lon);
    auto const lonSemis = glo::clamp_cast<std::int32_t>(lon);
    // A longitude that no 32-bit integer can hold, such as 3e9, cannot equal lonSemis, and NaN
    // equals nothing, so both give no view. A latitude only has to be finite.
    if (!std::isfinite(lat) || lonSemis != lon) return {};
    return ProductViewData_t{geo::Position_t(glo::clamp_cast<std::int32_t>(lat), lonSemis), scale.Value()};
}

void Registry_t::ProductView(std::uint32_t id, geo::Position_t const& center, double scale) {
    StoredCenter_t const stored{static_cast<double>(center.Lon().Value()), static_cast<double>(center.Lat().Value())};
    win::AsData_t::Write(ProductKey(id), cCenter, stored);
    win::AsData_t::Write(ProductKey(id), cScale, scale);
}

bool Registry_t::ShowProductRestrictions(std::uint32_t id) const {
    // Read as a byte, since a stored 2 would be no valid bool; missing means show.
    auto const show = Stored<std::uint8_t>(ProductKey(id), cRestrictionMessage);
    return !show.IsKnown() || show.Value() != 0;
}

void Registry_t::SetProductRestrictionsMessage(std::uint32_t id, bool show) {
    win::AsData_t::Write(ProductKey(id), cRestrictionMessage, show);
}

win::RegKey_t Registry_t::ProductKey(std::uint32_t id) const {
    return {mProductsKey, std::to_wstring(id)};
}

Registry_t& Registry() {
    static Registry_t registry;
    return registry;
}

}  // namespace tdb
