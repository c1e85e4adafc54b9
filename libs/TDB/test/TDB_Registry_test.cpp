#include <cmath>
#include <vector>

#include "TDB_Registry.h"
#include "Test_Bytes.h"
#include "Test_Expect.h"

namespace tdb {
namespace {

using test::Hex;

win::RegKey_t ProductKey() {
    return {win::SettingsKey(), L"Products\\458753"};
}

constexpr std::uint32_t cProduct = 0x00070001;

template <class T>
void Store(wchar_t const* name, std::vector<T> const& values) {
    ProductKey().SetBinaryValue(name, values.data(), static_cast<std::uint32_t>(values.size() * sizeof(T)));
}

test::Bytes_t Stored(wchar_t const* name) {
    test::Bytes_t bytes(32);
    bytes.resize(ProductKey().GetBinaryValue(name, bytes.data(), 32));
    return bytes;
}

TEST(Registry, StoresTheLastProductAsANumber) {
    std::uint32_t stored = 0;
    EXPECT_EQ(Registry_t().MRUProduct(), 1U);
    win::SettingsKey().Get(L"MRUProduct", stored);
    EXPECT_EQ(stored, 1U);

    Registry_t().MRUProduct(0xFFFF0002);
    EXPECT_EQ(Registry_t().MRUProduct(), 0xFFFF0002);
}

TEST(Registry, StoresAViewAsDoubles) {
    Registry_t registry;
    EXPECT_FALSE(registry.ProductView(cProduct).IsKnown());
    registry.ProductView(cProduct, geo::Position_t(1, -2, 30.0), 0.5);
    EXPECT_EQ(Stored(L"MRUCenter"), Hex("00*7 c0  00*6 f0 3f"));
    EXPECT_EQ(Stored(L"MRUScale"), Hex("00*6 e0 3f"));
    EXPECT_EQ(registry.ProductView(cProduct).Value().center, geo::Position_t(1, -2));
    EXPECT_EQ(registry.ProductView(cProduct).Value().scale, 0.5);
}

TEST(Registry, AGarbledViewIsUnknown) {
    auto const view = [](std::vector<double> const& center) {
        Store(L"MRUCenter", center);
        return Registry_t().ProductView(cProduct);
    };
    EXPECT_FALSE(view({0, 0}).IsKnown());
    Store<float>(L"MRUScale", {1});
    EXPECT_FALSE(view({0, 0}).IsKnown());

    Store<double>(L"MRUScale", {1});
    EXPECT_EQ(view({-0.5, 0.5}).Value().center, geo::Position_t(1, -1));
    EXPECT_EQ(view({-0x1p31, 0x1p30}).Value().center, geo::Position_t(1 << 30, INT32_MIN));
    std::vector<double> const garbled[] = {{}, {0}, {0, 0, 0}, {NAN, 0}, {0, NAN}, {0x1p31, 0}, {0, INFINITY}};
    for (auto const& center : garbled) EXPECT_FALSE(view(center).IsKnown()) << testing::PrintToString(center);
    EXPECT_THROW(view({0, 0x1p30 + 1}), glo::OutOfRange_t);
    EXPECT_THROW(view({0, -1e300}), glo::OutOfRange_t);
}

TEST(Registry, RestrictionsAreShownUnlessTurnedOff) {
    Registry_t registry;
    registry.SetProductRestrictionsMessage(cProduct, false);
    EXPECT_EQ(Stored(L"RestrictionMessage"), Hex("00"));
    EXPECT_FALSE(registry.ShowProductRestrictions(cProduct));
    EXPECT_TRUE(registry.ShowProductRestrictions(cProduct + 1));

    for (char const* const item : {"", "02", "00 00"}) {
        Store(L"RestrictionMessage", Hex(item));
        EXPECT_TRUE(registry.ShowProductRestrictions(cProduct)) << item;
    }
}

}  // namespace
}  // namespace tdb
