/*
 * Checks how unit settings are defaulted, repaired, taken over and announced. The helpers read and
 * write the raw numbers in the settings key, past Units_t, so a test can plant damaged values and
 * see what construction alone leaves behind. Numbers are listed in the order of cNames throughout.
 */
#include <functional>

#include "MAT_Units.h"
#include "Platform_PropertyList.h"
#include "Test_Expect.h"
#include "Test_Home.h"
#include "WIN_Application.h"

namespace mat {
namespace {

using Numbers_t = std::vector<std::int32_t>;

constexpr wchar_t const* cNames[] = {L"DistanceUnitsType", L"ElevationUnits",   L"DepthUnits",
                                     L"AreaUnits",         L"TemperatureUnits", L"WeightUnitsType"};
// Temperature and weight number their metric unit 0, the others 1, hence the flipped tail.
Numbers_t const cMetric{1, 1, 1, 1, 0, 0};
Numbers_t const cStatute{0, 0, 0, 0, 1, 1};

// A shorter list leaves the later settings as they are, so Store({3}) touches distance alone.
void Store(Numbers_t const& numbers) {
    for (std::size_t i = 0; i < numbers.size(); ++i) win::SettingsKey().SetBinaryValue(cNames[i], &numbers[i], 4);
}

Numbers_t Stored() {
    Numbers_t numbers;
    for (wchar_t const* name : cNames)
        EXPECT_EQ(win::SettingsKey().GetBinaryValue(name, &numbers.emplace_back(), 4), 4);
    return numbers;
}

Numbers_t StoredAfterStart() {
    Units_t const units(win::SettingsKey());
    return Stored();
}

TEST(Units, TheFirstRunFollowsThePreferenceOrElseTheRegion) {
    struct {
        char const* locale;
        std::optional<bool> preference;
        Numbers_t stored;
    } const cases[] = {
        {"de_DE", {}, cMetric}, {"en_US", {}, cStatute}, {"en_US", true, cMetric}, {"de_DE", false, cStatute}};
    for (auto const& [locale, preference, stored] : cases) {
        // Without an empty home, the numbers stored by the case before would pass for the user's
        // choice.
        test::ResetHome();
        test::ScopedEnv_t const region("LC_MEASUREMENT", locale);
        auto const path = platform::PreferencesPath(win::MainBundleIdentifier(), platform::PreferenceScope_t::User);
        // Tests whether a preference is given, not its value; false is stored too and overrides a
        // metric region.
        if (preference) platform::StoreProperty(path, L"AppleMetricUnits", {*preference});
        EXPECT_EQ(StoredAfterStart(), stored) << locale;
    }
}

// The highest numbers survive and one above each falls to the default. The third case shows that
// settings are judged singly: only the two -1 entries change. Text in place of a number also gives
// the default.
TEST(Units, OnlyDamagedSettingsAreRepaired) {
    Numbers_t const highest{3, 1, 2, 3, 1, 1};
    for (auto const& [before, after] :
         {std::pair(highest, highest), {{4, 2, 3, 4, 2, 2}, cMetric}, {{0, -1, 0, 0, 1, -1}, {0, 1, 0, 0, 1, 0}}}) {
        Store(before);
        EXPECT_EQ(StoredAfterStart(), after);
    }
    win::SettingsKey().Set(L"DepthUnits", L"deep");
    EXPECT_EQ(StoredAfterStart()[2], 1);
}

TEST(Units, TheOldDistanceWordIsTakenOverAndRemoved) {
    for (auto const& [word, number] : {std::pair(L"Statute", 0), {L"Metric", 1}, {L"Nautical", 2}, {L"nautical", 1}}) {
        // None of the words stands for 3, so the result cannot come from the number already there.
        Store({3});
        win::SettingsKey().Set(L"DistanceUnits", word);
        EXPECT_EQ(StoredAfterStart()[0], number);
        EXPECT_FALSE(win::SettingsKey().ValueExists(L"DistanceUnits"));
    }
}

TEST(Units, AChoiceIsStoredAndPicksTheConverters) {
    Units_t& units = Units();
    units.DistUnitsType(DistUnitsTypes_t::NauticalMeters);
    units.ElevUnitsType(ElevationUnits_t::Feet);
    units.DepthUnitsType(DepthUnits_t::Fathoms);
    units.AreaUnitsType(AreaUnits_t::Acres);
    units.TemperatureUnitsType(TemperatureUnits_t::Fahrenheit);
    units.WeightUnitsType(WeightUnitsTypes_t::Pounds);
    EXPECT_EQ(Stored(), (Numbers_t{3, 0, 2, 2, 1, 1}));

    std::string suffixes;
    for (auto const* converter :
         {units.DistanceConverter(), units.SpeedConverter(), units.PaceConverter(), units.ElevationConverter(),
          units.DepthConverter(), units.AreaConverter(), units.TemperatureConverter(), units.WeightConverter()}) {
        suffixes += converter->EnuMajorSuffix() + ' ';
    }
    // Nautical metres take their pace from the metric system, hence "/km" beside "nm" and "kt".
    EXPECT_EQ(suffixes, "nm kt /km ft fa ac F lb ");
}

struct Listener_t : UnitsListener_t {
    void UnitsChanged() override {
        // Counted before the action runs, so a listener that removes itself is still counted.
        ++count;
        action();
    }

    int count = 0;
    // Does nothing by default, as calling an empty std::function throws.
    std::function<void()> action = [] {};
};

// Listener 2 is added twice but told once per change. Address order puts listener 0 first; it
// removes itself and listener 1, which is thus never told. The second change reaches only listener
// 2, and the final Notify none, giving 1, 0, 2.
TEST(Units, ListenersAreToldOnceAndMayLeaveMeanwhile) {
    Units_t units(win::SettingsKey());
    Listener_t listeners[3];
    for (int const i : {2, 1, 0, 2}) units.AddListener(&listeners[i]);
    listeners[0].action = [&] {
        units.RemoveListener(&listeners[0]);
        units.RemoveListener(&listeners[1]);
    };
    units.DistUnitsType(DistUnitsTypes_t::Statute);
    units.WeightUnitsType(WeightUnitsTypes_t::Pounds);
    units.RemoveListener(&listeners[2]);
    units.Notify();
    EXPECT_EQ((Numbers_t{listeners[0].count, listeners[1].count, listeners[2].count}), (Numbers_t{1, 0, 2}));
    EXPECT_FAILED_ASSERTION(units.AddListener(nullptr));
}

}  // namespace
}  // namespace mat
