/*
 * Checks the country and state walks of the index against a linear scan of the test model. Scan
 * works out from the model's records which spellings should show, while Walked drives the real
 * first and next calls on an index opened from the same model. Both give lists of Shown_t, so one
 * comparison covers numbers, holders, names and order. The main test repeats this over altered
 * models and walk flags; the others cover a walk that finds nothing and the storing of a callback.
 */
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "MDB_MdrTestIndex.h"
#include "MPB_TextHooks.h"
#include "index/MDB_MdrRegionWalks.h"

namespace {

using test::IndexModel_t;

struct Shown_t {
    std::uint32_t number, holder;
    std::string name;
    std::string country;  // Of a state.
    bool operator==(Shown_t const&) const = default;
};

// The spellings a walk shows, by a linear scan of the model's spelled records.
std::vector<Shown_t> Scan(IndexModel_t const& m, bool states, std::uint32_t flags,
                          std::vector<std::uint32_t> const& order) {
    auto const& section = states ? m.spelledStates : m.spelledCountries;
    // The two sections flag their languages with different bits. Without the bit the language byte
    // is ignored: the record counts as holder and default, with no language of its own.
    bool const languages = section.flags & (states ? 0x40 : 0x80);
    auto const language = static_cast<std::uint32_t>(MDB_get_language());
    std::vector<Shown_t> shown;
    for (std::uint32_t n : order) {
        test::IxSpelled_t const& s = section.records[n - 1];
        bool const holder = !languages || (s.languageByte & 0x80);
        bool const byDefault = !languages || (s.languageByte & 0x40);
        std::uint32_t const own = languages ? s.languageByte & 0x3F : 0;
        // A language byte of 9 has neither mark, so it shows only when the user's language is 9. A
        // byte of 0xC0 has both marks but no language, so a language-only walk leaves it out.
        bool show = (!(flags & MDB_MDR_WALK_LANGUAGE_ONLY) && (holder || byDefault)) || (own != 0 && own == language);
        // A record that is no holder keeps the holder's number in firstLocality, so the street
        // check must read the holder's record, not this one.
        std::uint32_t const holderNumber = holder ? n : s.firstLocality;
        test::IxSpelled_t const& h = section.records[holderNumber - 1];
        if (show && (flags & MDB_MDR_WALK_WITH_STREETS) && (section.flags & 2)) {
            show = h.firstLocality != 0 || (!states && h.secondLocality != 0);
        }
        if (!show) continue;
        std::string country;
        if (states) {
            auto const& byName = m.statesByName.records[s.firstByName - 1];
            for (auto const& c : m.countries.records) {
                if (c.map == byName.map && c.id == byName.country) country = c.label;
            }
        }
        shown.push_back({n, holderNumber, s.label, country});
    }
    return shown;
}

template <typename Walk, typename First, typename Step>
std::vector<Shown_t> Walked(MDB_mdr_work_area_type* wa, Walk& walk, First first, Step next, int* end) {
    std::vector<Shown_t> shown;
    // The comma expression stores the status that ended the walk before it stops the loop, so the
    // caller can tell 1 from 3.
    for (int status = first(wa, &walk); status == 0 || (*end = status, false); status = next(wa, &walk)) {
        std::string country;
        if constexpr (requires { walk.cntry_text; }) country = walk.cntry_text;
        shown.push_back({walk.current, walk.result, walk.text, country});
    }
    return shown;
}

TEST(MdrRegionWalks, CountriesAndStatesEqualALinearScan) {
    auto const language = static_cast<std::uint8_t>(MDB_get_language());
    std::pair<char const*, std::function<void(IndexModel_t&)>> const variants[] = {
        {"as written", [](IndexModel_t&) {}},
        {"a spelling in the user's language",
         [&](IndexModel_t& m) { m.spelledCountries.records[1].languageByte = language; }},
        {"a country without streets", [](IndexModel_t& m) { m.spelledCountries.records[2].firstLocality = 0; }},
        {"spellings without locality numbers",
         [](IndexModel_t& m) {
             m.spelledCountries.flags &= ~0x2u;
             m.spelledStates.flags &= ~0x2u;
         }},
        {"states in languages",
         [&](IndexModel_t& m) {
             m.spelledStates.flags |= 0x40;
             m.spelledStates.records[0].languageByte = 0xC0;
             m.spelledStates.records[1].languageByte = 0x80 | language;
             m.spelledStates.records[2].languageByte = 0x00 | 9;  // Neither holder nor default.
             m.spelledStates.records[2].firstLocality = 2;
         }},
    };
    for (auto const& [name, change] : variants) {
        IndexModel_t m = test::FamilyIndex();
        change(m);
        test::OpenedIndex_t index(m);
        ASSERT_EQ(index.status, 0);
        for (std::uint32_t const flags : {0u, MDB_MDR_WALK_LANGUAGE_ONLY, MDB_MDR_WALK_WITH_STREETS}) {
            SCOPED_TRACE(testing::Message() << name << " flags " << std::hex << flags);
            char text[64], country[64];
            MDB_mdr_cntry_spell_sws_type countries{text, sizeof text, flags, 0, 0};
            int end = -1;
            auto const shown = Walked(index.wa, countries, MDB_mdr_get_first_cntry, MDB_mdr_get_next_cntry, &end);
            EXPECT_EQ(shown, Scan(m, false, flags, {1, 2, 3}));
            // A country walk whose first call finds nothing ends with 1; one that has shown
            // something ends with 3.
            EXPECT_EQ(end, shown.empty() ? 1 : 3);
            if (!shown.empty()) {
                // The failed next call leaves the walk on its last spelling, so the way back
                // starts with that one already in the list. An empty walk has no last element and
                // is skipped.
                std::vector<Shown_t> back{shown.back()};
                while (MDB_mdr_get_prev_cntry(index.wa, &countries) == 0) {
                    back.insert(back.begin(), {countries.current, countries.result, text, ""});
                }
                EXPECT_EQ(back, shown);
            }
            for (std::uint32_t const of : {0u, 1u, 3u, 0xFFFFFFFFu}) {
                MDB_mdr_state_spell_sws_type states{text, sizeof text, flags, 0, 0, country, sizeof country, of};
                end = -1;
                auto const walked = Walked(index.wa, states, MDB_mdr_get_first_state, MDB_mdr_get_next_state, &end);
                // State numbers in the order the walk gives them: country 1 has states 2 and 3,
                // country 3 has state 1, and both 0 and 0xFFFFFFFF stand for all countries.
                std::vector<std::uint32_t> const order = of == 1   ? std::vector<std::uint32_t>{2, 3}
                                                         : of == 3 ? std::vector<std::uint32_t>{1}
                                                                   : std::vector<std::uint32_t>{1, 2, 3};
                EXPECT_EQ(walked, Scan(m, true, flags, order)) << of;
                EXPECT_EQ(end, 3);
            }
        }
    }
}

TEST(MdrRegionWalks, LanguageOnlyWithoutLanguagesFindsNothing) {
    IndexModel_t m = test::FamilyIndex();
    // Clears the low six bits, the language number, and keeps the holder and default marks, so no
    // spelling has a language that could match.
    for (auto& s : m.spelledCountries.records) s.languageByte &= 0xC0;
    test::OpenedIndex_t index(m);
    char text[64];
    MDB_mdr_cntry_spell_sws_type walk{text, sizeof text, MDB_MDR_WALK_LANGUAGE_ONLY, 0, 0};
    EXPECT_EQ(MDB_mdr_get_first_cntry(index.wa, &walk), 1);
}

bool Stop(std::uint8_t, std::uint8_t, void*) {
    return false;
}

TEST(MdrRegionWalks, TheProgressCallbackIsStored) {
    test::OpenedIndex_t index(test::FamilyIndex());
    int context = 0;
    EXPECT_EQ(MDB_mdr_set_srch_prg_cb(index.wa, Stop, &context), index.wa);
    EXPECT_EQ(index.wa->values.progress, &Stop);
    EXPECT_EQ(index.wa->values.progress_context, &context);
    // A null callback clears the stored one.
    MDB_mdr_set_srch_prg_cb(index.wa, nullptr, nullptr);
    EXPECT_EQ(index.wa->values.progress, nullptr);
}

}  // namespace
