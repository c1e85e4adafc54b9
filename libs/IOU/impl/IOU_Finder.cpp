/*
 * Lists the bus and keeps the paths whose identity equals the one built from the vendor preference
 * and the fixed product and release. An empty result means that no receiver is attached, while a
 * failed listing throws.
 */
#include "IOU_Finder.h"

#include <utility>

#include "IOU_Exception.h"
#include "WIN_Application.h"

namespace iou {
namespace {

constexpr std::uint16_t cDefaultVendor = 0x1209;  // An id that is open to tests.
constexpr std::uint16_t cProduct = 3;
constexpr std::uint16_t cRelease = 1;

}  // namespace

platform::UsbIdentity_t MatchingDictionary() {
    std::int64_t const vendor = win::UserPreferenceNumber(L"UsbVendorId").ValueOr(cDefaultVendor);
    // A preference of 70000 would be cut to 4464 by the cast; it gives 0x1209 instead, as does -1.
    bool const isValid = std::in_range<std::uint16_t>(vendor);
    return {isValid ? static_cast<std::uint16_t>(vendor) : cDefaultVendor, cProduct, cRelease};
}

std::vector<std::string> FindAllTaldexDevices() {
    auto const devices = platform::Usb().List();
    if (!devices) throw Exception_t();

    platform::UsbIdentity_t const wanted = MatchingDictionary();
    std::vector<std::string> paths;
    for (auto const& [path, identity] : *devices) {
        if (identity == wanted) paths.push_back(path);
    }
    return paths;
}

glo::Optional_t<std::string> FindFirstTaldexDevice() {
    std::vector<std::string> const paths = FindAllTaldexDevices();
    if (paths.empty()) return {};
    return paths.front();
}

}  // namespace iou
