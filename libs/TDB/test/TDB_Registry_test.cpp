/*
 * Checks how Registry_t stores and reads the last product, a product's view and its restrictions
 * message. Most tests compare the raw bytes under the product's key, through ProductKey, Store and
 * Stored, with what Registry_t takes or returns, so that both the stored format and the treatment
 * of malformed values are pinned down. The last test instead runs a child program against a
 * settings file, first without a fault to count its calls, then once for each call that is made to
 * fail.
 */
#include <cerrno>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <thread>
#include <vector>

#include "Platform_Encoding.h"
#include "Platform_Process.h"
#include "TDB_Registry.h"
#include "Test_Bytes.h"
#include "Test_Expect.h"
#include "Test_Faults.h"
#include "Test_Settings.h"

namespace tdb {
namespace {

using test::Hex;

win::RegKey_t ProductKey() {
    // The key is named by the product id in decimal: 458753 is 0x00070001, the value of cProduct,
    // so the two must change together.
    return {win::SettingsKey(), L"Products\\458753"};
}

constexpr std::uint32_t cProduct = 0x00070001;

// Writes the raw bytes of the values, so the choice of T sets the width: a float gives 4 bytes
// where a double gives 8.
template <class T>
void Store(wchar_t const* name, std::vector<T> const& values) {
    ProductKey().SetBinaryValue(name, values.data(), static_cast<std::uint32_t>(values.size() * sizeof(T)));
}

test::Bytes_t Stored(wchar_t const* name) {
    // Twice the 16 bytes of a center, the longest value that is checked here, so surplus bytes
    // would show up in the comparison.
    test::Bytes_t bytes(32);
    bytes.resize(ProductKey().GetBinaryValue(name, bytes.data(), 32));
    return bytes;
}

TEST(Registry, StoresTheLastProductAsANumber) {
    std::uint32_t stored = 0;
    EXPECT_EQ(Registry_t().MRUProduct(), 1U);
    // Reading the default has also written it: stored was 0, so the 1 can only come from the
    // settings.
    win::SettingsKey().Get(L"MRUProduct", stored);
    EXPECT_EQ(stored, 1U);

    // Above the largest signed 32-bit number, so the top bit has to survive the round trip.
    Registry_t().MRUProduct(0xFFFF0002);
    EXPECT_EQ(Registry_t().MRUProduct(), 0xFFFF0002);
}

TEST(Registry, StoresAViewAsDoubles) {
    Registry_t registry;
    EXPECT_FALSE(registry.ProductView(cProduct).IsKnown());
    registry.ProductView(cProduct, geo::Position_t(1, -2, 30.0), 0.5);
    // The second coordinate comes first: -2.0 ends in c0 and 1.0 in f0 3f, as little-endian
    // doubles. The third one, 30.0, is not stored.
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
    // No scale is stored yet, and a center alone does not make a view. The float that follows is a
    // scale of the wrong size.
    EXPECT_FALSE(view({0, 0}).IsKnown());
    Store<float>(L"MRUScale", {1});
    EXPECT_FALSE(view({0, 0}).IsKnown());

    Store<double>(L"MRUScale", {1});
    // Halves round away from zero: the stored pair -0.5, 0.5 comes back as (1, -1), again with the
    // coordinates swapped.
    EXPECT_EQ(view({-0.5, 0.5}).Value().center, geo::Position_t(1, -1));
    // The outermost values that are still accepted: -2^31 for the first number and 2^30 for the
    // second.
    EXPECT_EQ(view({-0x1p31, 0x1p30}).Value().center, geo::Position_t(1 << 30, INT32_MIN));
    // A wrong count of numbers, a NaN, an infinity or a first number of 2^31 makes the view
    // unknown without an exception.
    std::vector<double> const garbled[] = {{}, {0}, {0, 0, 0}, {NAN, 0}, {0, NAN}, {0x1p31, 0}, {0, INFINITY}};
    for (auto const& center : garbled) EXPECT_FALSE(view(center).IsKnown()) << testing::PrintToString(center);
    // A finite second number beyond its range raises an error instead of giving an unknown view.
    EXPECT_THROW(view({0, 0x1p30 + 1}), glo::OutOfRange_t);
    EXPECT_THROW(view({0, -1e300}), glo::OutOfRange_t);
}

TEST(Registry, RestrictionsAreShownUnlessTurnedOff) {
    Registry_t registry;
    registry.SetProductRestrictionsMessage(cProduct, false);
    EXPECT_EQ(Stored(L"RestrictionMessage"), Hex("00"));
    EXPECT_FALSE(registry.ShowProductRestrictions(cProduct));
    // Nothing is stored for this neighbouring product, so its message is shown.
    EXPECT_TRUE(registry.ShowProductRestrictions(cProduct + 1));

    // Only a single zero byte hides the message; another value or a second byte leaves it shown.
    for (char const* const item : {"", "02", "00 00"}) {
        Store(L"RestrictionMessage", Hex(item));
        EXPECT_TRUE(registry.ShowProductRestrictions(cProduct)) << item;
    }
}

// The settings of a user of the map products and of the program, in the file that they share.
std::string const cEarlierSettings = test::SettingsFile(
    "<key>Level</key><data>AQAAAA==</data>",
    "<key>MRUProduct</key><integer>7</integer><key>UseLocalTime</key><data>AA==</data>"
    "<key>Products</key><dict>"
    "<key>7</key><dict><key>MRUCenter</key><data>AAAAAAAA4L8AAAAAAADgPw==</data>"
    "<key>MRUScale</key><data>AAAAAAAA4D8=</data><key>RestrictionMessage</key><data>AQ==</data></dict>"
    "<key>9</key><dict><key>MRUScale</key><data>AAAAAAAAAEA=</data></dict></dict>");

// A run that makes product 9 the last one used and turns its restrictions message off, with each open and each read of
// the settings file failing in turn: what it did not mean to change stays as it was, and the next run keeps what it
// meant. Also when the file has just changed, so that each use of the settings reads it again.
TEST(Registry, AFailedReadOfTheSettingsLosesNothing) {
    std::wstring const file = test::Home().Write(L"config/Taldex/example.taldex.quillmark.plist", cEarlierSettings);
    test::SettingsEntries_t const before = test::ReadSettingsEntries(file);
    ASSERT_EQ(before.size(), 8U);
    std::string const settings = "/RegistryRoot/Software/Taldex/Settings/";
    // The only two entries that may differ afterwards. Product 9 already has a scale, which must
    // survive beside its new message entry.
    test::SettingsEntries_t const meant = {{settings + "MRUProduct", "integer:9"},
                                           {settings + "Products/9/RestrictionMessage", "data:AA=="}};

    for (bool const isJustChanged : {false, true}) {
        std::map<std::string, long> counts;
        auto const run = [&](std::optional<test::Fault_t> const& fault) {
            test::FaultPlan_t const plan(file, fault);
            std::vector<std::wstring> command{platform::FromNative(USE_SETTINGS), L"9"};
            if (isJustChanged) command.push_back(file);
            // The child must succeed even when one of its calls fails. The counts are taken after
            // it has ended and while the plan still exists.
            EXPECT_EQ(platform::Run(command), 0);
            counts = plan.Counts();
        };
        auto const reset = [&] {
            test::WriteFile(file, cEarlierSettings);
            // Lets the file age, so that this pass does not count as just changed.
            if (!isJustChanged) std::this_thread::sleep_for(std::chrono::milliseconds(30));
        };
        reset();
        run(std::nullopt);
        EXPECT_EQ(test::UnmeantChanges(before, test::ReadSettingsEntries(file), meant, true), "");
        // A copy, because each later run overwrites counts while the loops below still need the
        // numbers of the faultless run.
        std::map<std::string, long> const calls = counts;
        // Keeps the loop over the reads from passing with too few calls to fail.
        ASSERT_GE(calls.at("read"), isJustChanged ? 4 : 2);

        for (std::string const kind : {"open", "read"}) {
            for (long at = 1; at <= calls.at(kind); ++at) {
                std::string const label = (isJustChanged ? "just changed, " : "") + kind + ' ' + std::to_string(at);
                reset();
                run(test::Fault_t{kind, at, EIO});
                // The last argument is false only after a run with a fault, which may have been
                // unable to store its own changes.
                EXPECT_EQ(test::UnmeantChanges(before, test::ReadSettingsEntries(file), meant, false), "") << label;
                run(std::nullopt);
                EXPECT_EQ(test::UnmeantChanges(before, test::ReadSettingsEntries(file), meant, true), "") << label;
                // A read that fails must not make the file pass for a damaged one.
                EXPECT_FALSE(std::filesystem::exists(file + L".damaged")) << label;
            }
        }
    }
}

}  // namespace
}  // namespace tdb
