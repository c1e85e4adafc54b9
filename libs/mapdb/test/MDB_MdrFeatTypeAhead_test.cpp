/*
 * Checks the type-ahead search for features against a linear scan of the same model. Fifteen
 * features are written into an index, with or without shortcut tables, and the search must give
 * the status, feature number and name that the scan gives. A nearest search comes first and leaves
 * its state behind; the next and previous steps go on from that state. The later tests state their
 * expected features outright, for group entries, subclass lists, country references and overlong
 * index prefixes.
 */
#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "MDB_MdrTestIndex.h"
#include "MPB_TextHooks.h"
#include "index/MDB_MdrFeatTypeAhead.h"

namespace {

using test::IndexModel_t;

// A feature of the model: name, group and subtype, map, city record and language byte.
struct Feature_t {
    std::string name;
    std::uint8_t group = 2, subtype = 1;
    std::uint32_t map = 1, city = 1;
    // The low six bits are a language, and 0 suits every language. With either of the top two bits
    // set a foreign language passes too, unless the search is strict, so 0x80 passes every
    // language check here.
    std::uint8_t languageByte = 0x80;
};

// In name order. The family index's cities: 1 and 2 one Ashford (Alba, North), 3 Ashford (Alba, South), 4 Brook
// (Borea, East), 5 Cley (Alba, North).
std::vector<Feature_t> Features() {
    auto const english = static_cast<std::uint8_t>(MDB_get_language());
    return {
        {"BANK", 2, 1, 1, 1},       {"BANK", 2, 1, 2, 2},  {"BANK", 2, 1, 3, 4},      {"BAR", 3, 0, 1, 5, english},
        {"CAFE", 2, 2, 2, 3, 0x07},  // Another language, no flag.
        {"CAFE", 3, 1, 3, 4, 0x47},  // Another language, the default-name flag.
        {"CAMP", 1, 0, 1, 1},       {"DINER", 2, 1, 1, 5}, {"DINER", 2, 1, 2, 1},     {"DINER", 2, 1, 2, 2},
        {"DINER", 2, 1, 2, 3},      {"DINER", 2, 1, 3, 4}, {"INN", 3, 0, 1, 1, 0x00},  // Language 0.
        {"PUB", 2, 3, 3, 4},        {"ZOO", 3, 1, 1, 5},
    };
}

struct Place_t {
    std::string city, state, country;
};
// Records 1 and 2 give the same place, so a filter by names cannot tell them apart and accepts
// features of both.
Place_t PlaceOf(std::uint32_t city) {
    if (city == 3) return {"Ashford", "South", "Alba"};
    if (city == 4) return {"Brook", "East", "Borea"};
    return {city == 5 ? "Cley" : "Ashford", "North", "Alba"};
}

constexpr std::uint16_t cCodes[] = {0, 0, 0x4540, 0x4560};  // Of groups 2 and 3; group 1 has none.

// The family index with these features: index labels, city references to index cities whose regions come from their
// 16-bit field, the groups' lists with run marks, the subclass lists and their index.
IndexModel_t FeatureIndex(std::vector<Feature_t> const& features) {
    IndexModel_t m = test::FamilyIndex();
    m.cities.flags |= 0x4;
    for (auto& c : m.cities.records) c.field16 = c.map == 2 && c.index == 2 ? 2 : 1;
    m.features.flags = 0x1 | 0x2 | 0x10 | 0x400;
    m.features.records.clear();
    m.featureExtras.records.clear();
    for (Feature_t const& f : features) {
        m.features.records.push_back({.map = f.map,
                                      .point = 1,
                                      .mapLabel = 1,
                                      .city = 0x8000 | f.city,
                                      .label = f.name,
                                      .languageByte = f.languageByte});
    }
    m.featureHeaders.records.clear();
    m.featureGroups.clear();
    m.subclasses.records.clear();
    for (std::uint8_t group = 1; group <= 3; ++group) {
        // The header holds the 1-based place where the group's list starts in the shared list, so
        // it must be pushed before the group's entries. Group 1 has one feature and group 2 has
        // ten, so the lists start at 1, 2 and 12.
        m.featureHeaders.records.push_back({group, static_cast<std::uint32_t>(m.featureGroups.size() + 1)});
        std::string last;
        for (std::size_t k = 0; k < features.size(); ++k) {
            if (features[k].group != group) continue;
            // Bit 0x80 marks the first feature of each run of equal names in the group; BANK gives
            // 0x81, 2, 3. The mark shares the value with the feature number, so the model has to
            // stay below 128 features.
            std::uint32_t const mark = features[k].name != last ? 0x80 : 0;
            last = features[k].name;
            m.featureGroups.push_back({features[k].subtype, mark | static_cast<std::uint32_t>(k + 1)});
        }
        for (std::uint8_t subtype = 0; group != 1 && subtype < 4; ++subtype) {
            test::IxSubclass_t subclass{static_cast<std::uint16_t>(cCodes[group] | subtype), {}};
            last.clear();
            for (std::size_t k = 0; k < features.size(); ++k) {
                if (features[k].group != group || features[k].subtype != subtype) continue;
                std::uint32_t const mark = features[k].name != last ? 0x80 : 0;
                last = features[k].name;
                subclass.features.push_back(mark | static_cast<std::uint32_t>(k + 1));
            }
            // A subtype that no feature has gets no record: group 2 ends up with 0x4541, 0x4542
            // and 0x4543.
            if (!subclass.features.empty()) m.subclasses.records.push_back(subclass);
        }
    }
    return m;
}

// A feature index of prefixes of p bytes: every `every`-th change of prefix starts a record.
void IndexFeatures(IndexModel_t& m, std::vector<Feature_t> const& features, int p, int every) {
    m.featureIndex.flags = static_cast<std::uint32_t>(p) << 8;
    int changes = 0;
    for (std::size_t k = 0; k < features.size(); ++k) {
        std::string const prefix = features[k].name.substr(0, p);
        if (k != 0 && features[k - 1].name.substr(0, p) == prefix) continue;
        // With one-byte prefixes the changes are B 1, C 5, D 8, I 13, P 14 and Z 15. If `every` is
        // 2, only B, D and P get records, and C lies inside the stretch that B's record starts.
        if (changes++ % every == 0) m.featureIndex.records.push_back({prefix, static_cast<std::uint32_t>(k + 1)});
    }
}

// Adds an accelerator of one-letter prefixes, each with the number of the first feature that
// starts with it: B 1, C 5, D 8 and so on. Only the last entry is compared, which relies on the
// name order of the features.
void Accelerate(IndexModel_t& m, std::vector<Feature_t> const& features) {
    std::vector<test::IxAccelEntry_t> entries;
    for (std::size_t k = 0; k < features.size(); ++k) {
        std::string const prefix = features[k].name.substr(0, 1);
        if (entries.empty() || entries.back().prefix != prefix) entries.push_back({prefix, std::uint32_t(k + 1)});
    }
    std::uint16_t const layout = 1 | (1 + 1 - 2) << 3;
    m.accelerators = {{layout, 0, {{layout, entries}}}};
    m.features.flags |= 1 << 5;
}

// One filter for both sides: Search_t turns it into the search's region filter, and Scan_t applies
// it to the model. The kind decides which of the place fields count.
struct Filter_t {
    char const* name;
    std::vector<std::uint32_t> maps;
    std::uint32_t flags = 0;
    std::uint8_t kind = 0;
    std::string city, state, country;
    std::uint32_t cityRecord = 0;  // Kind 1; or the range of kind 2 with `cityLast`.
    std::uint32_t cityLast = 0;
};

// A failure holds its status alone, with 0 and an empty name, so two failures of one status are
// equal whatever the search left in its state.
struct Result_t {
    int status = 0;
    std::uint32_t current = 0;
    std::string name;
    bool operator==(Result_t const&) const = default;
};
std::ostream& operator<<(std::ostream& out, Result_t const& r) {
    return out << "{" << r.status << " feature " << r.current << " '" << r.name << "'}";
}

// The feature search without type filters by a linear scan of the model.
class Scan_t {
public:
    // Only the addresses are kept, so the features, the filter and the written index must outlive
    // the scan and its copies.
    Scan_t(std::vector<Feature_t> const& features, Filter_t const& filter, test::WrittenIndex_t const& written)
        : mFeatures(&features), mFilter(&filter), mWritten(&written) {}

    // Finds where the text stands, moves by the mode in the low two flag bits, and walks on if the
    // feature there is refused. Mode 0 takes the place itself, 1 goes past the matching names, 2
    // goes one before, and 3 demands a match. For B with flags 1 and no filter, four names match
    // from index 0, so it moves to feature 5; that is in another language, and the walk ends at
    // feature 6.
    Result_t Nearest(std::string text, std::uint8_t typed, std::uint32_t flags) {
        mFlags = flags | mFilter->flags;
        mTyped = typed;
        std::uint32_t const mode = mFlags & 3;
        // Wrapping needs bit 8 with 0x10 and 0x20 both clear, so flags 9 wrap and 0x19 do not.
        bool const wrap = (mFlags & 0x38) == 8;
        std::int64_t lo = 0, hi = static_cast<std::int64_t>(mFeatures->size()) - 1;
        // Modes 1 and 2 stay among the names that share all but the last typed character, mode 3
        // among the full matches. With one character typed the shorter prefix would be empty and
        // exclude nothing, so that case skips the step.
        if (!(typed == 0 || mode == 0 || (typed == 1 && mode != 3))) {
            auto const [first, count] = Matches(text, mode == 3 ? typed : typed - 1, lo, hi);
            if (count == 0) return {3};
            lo = first, hi = first + count - 1;
        }
        // Comes after the narrowing, which still counts the 0x01 as the last typed character and
        // so keeps the names that begin with CA. What is left sorts before each of them, so mode 1
        // stands at the first of them with no run to step over.
        if (!text.empty() && text.back() == 0x01) text.pop_back();
        auto [index, count] = Matches(text, typed, lo, hi);
        if (count == 0 && mode == 3) return {3};
        // The place may be one past the range, so it is brought back before the step as well as
        // after it. For CB with flags 2 the range is features 5 to 7; the place is clamped to 7,
        // and the step back then gives 6.
        index = Clamp(index, lo, hi, wrap);
        if (mode == 1) index += count;
        if (mode == 2) index -= 1;
        index = Clamp(index, lo, hi, wrap);
        // Walk starts from this position and in mode 3 compares names with it, so it must be set
        // even when the feature is refused.
        mAt = index;
        if (!Accepts(index)) return Walk(mode != 2);
        return Land(index);
    }

    // Steps through the whole list, not just the range that Nearest narrowed to, and stops at
    // either end without wrapping. The position moves only on success.
    Result_t Walk(bool forward) {
        std::int64_t const n = static_cast<std::int64_t>(mFeatures->size());
        for (std::int64_t p = mAt + (forward ? 1 : -1); p >= 0 && p < n; p += forward ? 1 : -1) {
            if (!Accepts(p)) continue;
            // In mode 3 a step may not leave the names that match in the typed characters: DINER
            // runs from feature 8 to 12, and INN ends the walk. With nothing typed, zero
            // characters are compared and no name ends it.
            if ((mFlags & 3) == 3 && Compare(Name(mAt), Name(p), mTyped) != 0) return {3};
            return Land(p);
        }
        return {3};
    }

private:
    std::string const& Name(std::int64_t i) const { return (*mFeatures)[i].name; }
    static int Compare(std::string const& a, std::string const& b, std::size_t n) {
        return std::strncmp(a.c_str(), b.c_str(), n);
    }
    // Returns the first index in the range whose name is not before the text, and how many names
    // from there match in n characters. If all names are before it, the index is hi + 1 and the
    // count 0. D with one character gives index 7 and count 5 over the whole list.
    std::pair<std::int64_t, std::int64_t> Matches(std::string const& text, std::size_t n, std::int64_t lo,
                                                  std::int64_t hi) const {
        std::int64_t first = lo;
        while (first <= hi && Compare(text, Name(first), n) > 0) ++first;
        std::int64_t count = 0;
        while (first + count <= hi && Compare(text, Name(first + count), n) == 0) ++count;
        return {first, count};
    }
    // Past an end, the result is that end without wrapping and the opposite end with it: ZZZ
    // stands at index 15, which flags 0 turn into ZOO and flags 8 into BANK.
    static std::int64_t Clamp(std::int64_t i, std::int64_t lo, std::int64_t hi, bool wrap) {
        return i < lo ? (wrap ? hi : lo) : i > hi ? (wrap ? lo : hi) : i;
    }

    bool Accepts(std::int64_t i) const {
        Feature_t const& f = (*mFeatures)[i];
        Filter_t const& r = *mFilter;
        Place_t const place = PlaceOf(f.city);
        if (!r.maps.empty() && std::ranges::find(r.maps, f.map) == r.maps.end()) return false;
        auto const label = [&](std::string const& text) { return mWritten->Label(text); };
        bool passes = true;
        switch (r.kind) {
            case 0: break;
            case 1: passes = r.cityRecord == 1 || r.cityRecord == 2 ? f.city <= 2 : f.city == r.cityRecord; break;
            case 2:
                // A last record other than 0 makes this a range of record numbers, ends included;
                // otherwise all three names must agree.
                passes = r.cityLast != 0 ? f.city >= r.cityRecord && f.city <= r.cityLast
                                         : place.city == r.city && place.state == r.state && place.country == r.country;
                break;
            case 3: passes = label(place.state) == label(r.state) && label(place.country) == label(r.country); break;
            case 4: passes = label(place.country) == label(r.country); break;
            case 5: passes = place.state == r.state && place.country == r.country; break;
            // Borea is accepted besides the filter's own country because Search_t puts both into
            // its list.
            case 7: passes = place.country == "Borea" || place.country == r.country; break;
            default: passes = place.country == r.country;
        }
        if (!passes) return false;
        // The language counts if the search is strict or both top bits are clear. So 0x07 is
        // refused throughout, while 0x47 is refused only with 0x1000000.
        bool const check = (mFlags & 0x1000000) || (f.languageByte & 0xC0) == 0;
        auto const language = static_cast<std::uint32_t>(MDB_get_language());
        std::uint32_t const own = f.languageByte & 0x3Fu;
        return !check || own == 0 || own == language;
    }

    Result_t Land(std::int64_t i) {
        mAt = i;
        return {0, static_cast<std::uint32_t>(i + 1), Name(i)};
    }

    std::vector<Feature_t> const* mFeatures;
    Filter_t const* mFilter;
    test::WrittenIndex_t const* mWritten;
    std::uint32_t mFlags = 0;
    std::uint8_t mTyped = 0;
    std::int64_t mAt = 0;
};

// Holds a search state with the buffers it points to. The state refers to this object's own text
// buffer and to the filter's strings and maps, so the object must not be copied as a whole, and
// the filter must outlive it.
struct Search_t {
    explicit Search_t(Filter_t const& filter, test::WrittenIndex_t const& written) {
        s.text = text;
        s.text_size = sizeof text;
        s.map_filter = filter.maps.data();
        s.map_count = static_cast<std::uint32_t>(filter.maps.size());
        MDB_mdr_csc_fltr_type& f = s.region_filter;
        f.kind = filter.kind;
        auto const label = [&](std::string const& t) { return written.labels.count(t) ? written.Label(t) : 0; };
        switch (filter.kind) {
            case 1: f.word(2).number = filter.cityRecord; break;
            case 2:
                f.word(2).text = filter.city.c_str();
                f.word(5).number = filter.cityRecord;
                f.word(6).number = filter.cityLast;
                break;
            case 3:
            case 4: f.word(2).number = label(filter.state), f.word(3).number = label(filter.country); break;
            case 7:
                // The middle entry stays null though the count is 3, so the list has a gap between
                // its two names.
                countries[0] = "Borea", countries[2] = filter.country.c_str();
                f.word(2).texts = countries;
                f.word(3).number = 3;
                break;
            default: break;
        }
        if (filter.kind == 2 || filter.kind == 5 || filter.kind == 6) {
            f.word(3).text = filter.state.c_str();
            f.word(4).text = filter.country.c_str();
        }
    }
    // On failure neither the number nor the buffer is compared, as they may still hold an earlier
    // result.
    Result_t Of(int status) const { return status != 0 ? Result_t{status} : Result_t{0, s.current, text}; }

    MDB_mdr_feat_sws_type s{};
    char text[151] = {};
    char const* countries[3] = {};
};

// Covers nothing typed, a place before all names and one after them, a gap between prefixes, whole
// names, a trailing 0x01 and a text longer than the name it begins with.
std::string const cTexts[] = {"", "B", "D", "CA\x01", "0", "ZZZ", "CB", "DINER", "PUB", "BANKXXXXXXXXXXXX"};

// The shortcut tables may change how the search gets to a feature but not which one it finds, so
// the same scan is the measure for every variant.
TEST(MdrFeatTypeAhead, SearchesByNameEqualALinearScanOfTheModel) {
    std::vector<Feature_t> const features = Features();
    std::pair<char const*, std::function<void(IndexModel_t&)>> const variants[] = {
        {"plain", [](IndexModel_t&) {}},
        {"accelerated", [&](IndexModel_t& m) { Accelerate(m, features); }},
        {"feature index", [&](IndexModel_t& m) { IndexFeatures(m, features, 1, 1); }},
        {"sparse feature index", [&](IndexModel_t& m) { IndexFeatures(m, features, 1, 2); }},
        {"feature index of two bytes", [&](IndexModel_t& m) { IndexFeatures(m, features, 2, 1); }},
    };
    std::vector<Filter_t> const filters = {
        {"none"},
        {"maps 1 and 3", {1, 3}},
        {"strict language", {}, 0x1000000},
        {"a city and its namesakes", {}, 0, 1, "", "", "", 2},
        {"a city by names", {}, 0, 2, "Ashford", "South", "Alba"},
        {"a range of cities", {}, 0, 2, "", "", "", 3, 5},
        {"state by label", {}, 0, 3, "", "North", "Alba"},
        {"country by label", {}, 0, 4, "", "", "Borea"},
        {"state by name", {}, 0, 5, "", "East", "Borea"},
        {"country by name", {}, 0, 6, "", "", "Alba"},
        {"countries by names", {}, 0, 7, "", "", "Borea"},
    };
    for (auto const& [variant, change] : variants) {
        IndexModel_t m = FeatureIndex(features);
        change(m);
        test::OpenedIndex_t index(m);
        ASSERT_EQ(index.status, 0) << variant;
        for (Filter_t const& filter : filters) {
            for (std::string const& text : cTexts) {
                // The low two bits are the mode, and the scan reads wrapping from 8, 0x10 and
                // 0x20. It gives 4 no meaning, so a search with 4 must equal one without.
                for (std::uint32_t flags : {0u, 1u, 2u, 3u, 4u, 8u, 9u, 10u, 11u, 0x10u, 0x19u}) {
                    SCOPED_TRACE(::testing::Message()
                                 << variant << ", " << filter.name << ", '" << text << "' flags " << flags);
                    Search_t search(filter, index.written);
                    Scan_t scan(features, filter, index.written);
                    search.s.typed_length = static_cast<std::uint8_t>(text.size());
                    search.s.flags = flags | filter.flags;
                    Result_t const expected = scan.Nearest(text, search.s.typed_length, flags);
                    ASSERT_EQ(search.Of(MDB_mdr_splfnd_nrst_feat(index.wa, text.c_str(), &search.s, 1)), expected);
                    if (expected.status != 0) continue;
                    // Both walks start from the nearest result, so the search state and the scan
                    // are saved together and put back before each direction.
                    MDB_mdr_feat_sws_type const start = search.s;
                    Scan_t const from = scan;
                    for (bool const forward : {true, false}) {
                        search.s = start;
                        scan = from;
                        // Fifteen features allow at most 14 steps, so 20 rounds are enough to
                        // reach the failure at the end of the list, which is compared too.
                        for (int k = 0; k < 20; ++k) {
                            Result_t const next = scan.Walk(forward);
                            int const status = forward ? MDB_mdr_splfnd_next_feat(index.wa, &search.s)
                                                       : MDB_mdr_splfnd_prev_feat(index.wa, &search.s);
                            ASSERT_EQ(search.Of(status), next) << (forward ? "next " : "previous ") << k;
                            if (next.status != 0) break;
                        }
                    }
                }
            }
        }
    }
}

// Steps with group entries go through the union of the groups' acceptable features in name order.
TEST(MdrFeatTypeAhead, GroupEntriesStepThroughTheUnionOfTheirLists) {
    std::vector<Feature_t> const features = Features();
    test::OpenedIndex_t index(FeatureIndex(features));
    ASSERT_EQ(index.status, 0);
    Filter_t const none{"none"};
    Search_t search(none, index.written);
    MDB_mdr_feat_grp_sws_type entries[2] = {{.type = 2, .subclass_key = 0xFFFF}, {.type = 3, .subclass_key = 0xFFFF}};
    search.s.entries = entries;
    search.s.entry_count = 2;
    search.s.typed_length = 1;
    ASSERT_EQ(search.Of(MDB_mdr_splfnd_nrst_feat(index.wa, "C", &search.s, 1)), (Result_t{0, 6, "CAFE"}));
    MDB_mdr_feat_sws_type const start = search.s;
    // The state holds just a pointer to the entries, so saving it does not save them; they are
    // copied back before each direction.
    MDB_mdr_feat_grp_sws_type const startEntries[2] = {entries[0], entries[1]};
    // Feature 5 is in another language, 7 in group 1.
    std::vector<std::uint32_t> const after = {8, 9, 10, 11, 12, 13, 14, 15}, before = {4, 3, 2, 1};
    for (bool const forward : {true, false}) {
        search.s = start;
        std::copy(startEntries, startEntries + 2, entries);
        for (std::uint32_t const want : forward ? after : before) {
            int const status =
                forward ? MDB_mdr_splfnd_next_feat(index.wa, &search.s) : MDB_mdr_splfnd_prev_feat(index.wa, &search.s);
            ASSERT_EQ(search.Of(status), (Result_t{0, want, features[want - 1].name}));
        }
        EXPECT_EQ(
            forward ? MDB_mdr_splfnd_next_feat(index.wa, &search.s) : MDB_mdr_splfnd_prev_feat(index.wa, &search.s), 3);
    }
}

// One bit in the mask makes a key of the group's code and the subtype: type 2 with bit 3 gives
// 0x4540 | 3 = 0x4543, and steps stay in that subclass. Two bits leave the key at 0xFFFF, and the
// step back from PUB reaches DINER, which has the other subtype.
TEST(MdrFeatTypeAhead, OneSubtypeBitSearchesTheSubclassList) {
    std::vector<Feature_t> const features = Features();
    test::OpenedIndex_t index(FeatureIndex(features));
    ASSERT_EQ(index.status, 0);
    Filter_t const none{"none"};
    struct {
        char const* text;
        std::uint8_t type;
        std::uint32_t mask, flags;
        Result_t nearest;
        std::uint16_t key;
        std::vector<Result_t> next, previous;
    } const cases[] = {
        {"PUB", 2, 1u << 3, 0, {0, 14, "PUB"}, 0x4543, {{3}}, {{3}}},
        {"PUB", 2, 1u << 1 | 1u << 3, 0, {0, 14, "PUB"}, 0xFFFF, {{3}}, {{0, 12, "DINER"}}},
        // Runs of equal names: skipped forward, and backward the run's first is taken.
        {"BANK", 2, 1u << 1, 0x20000000, {0, 1, "BANK"}, 0x4541, {{0, 8, "DINER"}, {3}}, {{3}}},
        {"BANK", 2, 1u << 1, 0, {0, 1, "BANK"}, 0x4541, {{0, 2, "BANK"}, {0, 3, "BANK"}, {0, 8, "DINER"}}, {{3}}},
        {"DINER", 2, 1u << 1, 0x20000000, {0, 8, "DINER"}, 0x4541, {{3}}, {{0, 1, "BANK"}, {3}}},
        // A group without a type code falls back to its group list.
        {"CAMP", 1, 1u << 0, 3, {0, 7, "CAMP"}, 0xFFFF, {{3}}, {{3}}},
        // Without a map or region filter a subclass without an acceptable feature keeps the name search's.
        {"CAFE", 2, 1u << 2, 0, {0, 5, "CAFE"}, 0x4542, {}, {}},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.text << " mask " << c.mask);
        for (bool const forward : {true, false}) {
            Search_t search(none, index.written);
            MDB_mdr_feat_grp_sws_type entry{.type = c.type, .subtype_mask = c.mask};
            search.s.entries = &entry;
            search.s.entry_count = 1;
            search.s.flags = c.flags;
            search.s.typed_length = static_cast<std::uint8_t>(std::strlen(c.text));
            ASSERT_EQ(search.Of(MDB_mdr_splfnd_nrst_feat(index.wa, c.text, &search.s, 0)), c.nearest);
            EXPECT_EQ(entry.subclass_key, c.key);
            for (Result_t const& want : forward ? c.next : c.previous) {
                int const status = forward ? MDB_mdr_splfnd_next_feat(index.wa, &search.s)
                                           : MDB_mdr_splfnd_prev_feat(index.wa, &search.s);
                ASSERT_EQ(search.Of(status), want) << (forward ? "next" : "previous");
            }
        }
    }
}

// A country reference has bit 14 set but not the top bit: it names no city, however large its number.
TEST(MdrFeatTypeAhead, OnlyTheTopBitMakesACityReference) {
    std::vector<Feature_t> const features = Features();
    IndexModel_t m = FeatureIndex(features);
    // The range below begins and ends at 0x4001. If bit 14 were taken for part of a city number,
    // the first BANK would pass; the other features refer to cities 1 to 5, outside the range.
    m.features.records[0].city = 0x4001;
    test::OpenedIndex_t index(m);
    ASSERT_EQ(index.status, 0);
    Filter_t const range{"a range", {}, 0, 2, "Ashford", "North", "Alba", 0x4001, 0x4001};
    Search_t search(range, index.written);
    EXPECT_EQ(MDB_mdr_splfnd_nrst_feat(index.wa, "", &search.s, 0), 3);
}

// Prefixes of the feature index longer than a name buffer are refused.
TEST(MdrFeatTypeAhead, AFeatureIndexPrefixBeyondTheTextBufferFails) {
    std::vector<Feature_t> const features = Features();
    IndexModel_t m = FeatureIndex(features);
    m.featureIndex.flags = 151u << 8;
    m.featureIndex.records = {{"B", 1}, {"D", 8}};
    test::OpenedIndex_t index(m);
    ASSERT_EQ(index.status, 0);
    Filter_t const none{"none"};
    Search_t search(none, index.written);
    search.s.typed_length = 1;
    EXPECT_EQ(MDB_mdr_splfnd_nrst_feat(index.wa, "B", &search.s, 0), 1);
    // A prefix of 150 bytes fits the 151-byte buffer with its terminator, so the same records and
    // the same search now succeed.
    m.featureIndex.flags = 150u << 8;
    test::OpenedIndex_t within(m);
    EXPECT_EQ(search.Of(MDB_mdr_splfnd_nrst_feat(within.wa, "B", &search.s, 0)), (Result_t{0, 1, "BANK"}));
}

}  // namespace
