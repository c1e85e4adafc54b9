/*
 * Checks the feature filter and the index filter, both lists sorted by type with a 32-bit subtype
 * mask for each type; the feature filter also has an inclusive or exclusive mode. ElementsOf
 * flattens either one into pairs of type and mask, so content and order are compared in one step.
 * Fixed cases cover verdicts, merging, sums and predefined filters, and a random run holds the
 * feature filter against a std::map. The index filter gets one test of its own for the same
 * merging rules.
 */
#include <map>
#include <random>

#include "MPB_Filter.h"
#include "MPB_MdrFilter.h"
#include "Test_Expect.h"

namespace {

using mpl::Filter_t;
using mpl::FilterElement_t;

using Elements_t = std::vector<std::pair<std::uint16_t, std::uint32_t>>;

// Keeps the filter's own order, so a wrongly sorted filter fails the comparison too.
template <class Filter>
Elements_t ElementsOf(Filter const& filter) {
    Elements_t elements;
    for (auto const& element : filter) elements.emplace_back(element.Type(), element.Subtypes());
    return elements;
}

TEST(Filter, VerdictsByModeTypeAndSubtype) {
    // An empty filter passes everything, even in inclusive mode.
    Filter_t const emptyInclusive(Filter_t::Inclusive);
    // The typed zero lists subtype 0 alone, mask 0b1; an element built from a type only lists all
    // 32 subtypes.
    Filter_t const inclusive(FilterElement_t(141, std::uint8_t{0}), Filter_t::Inclusive);
    Filter_t const exclusive(FilterElement_t(141, std::uint8_t{0}), Filter_t::Exclusive);
    // 32 % 32 is 0, so this mask holds just bit 0 and lets subtype 0 pass.
    Filter_t const subtype32(FilterElement_t(7, std::uint8_t{32}), Filter_t::Inclusive);
    struct {
        Filter_t const* filter;
        std::uint16_t type;
        std::uint8_t subtype;
        bool passes;
    } const cases[] = {
        {&emptyInclusive, 141, 1, true}, {&emptyInclusive, 0xFFFF, 255, true},
        {&inclusive, 141, 0, true},      {&inclusive, 141, 1, false},
        {&inclusive, 142, 0, false},     {&exclusive, 141, 0, false},
        {&exclusive, 141, 1, true},      {&exclusive, 5, 0, true},
        {&inclusive, 141, 32, true},  // Subtypes count modulo 32.
        {&subtype32, 7, 0, true},        {&subtype32, 7, 1, false},
    };
    for (auto const& c : cases) {
        EXPECT_EQ(c.filter->has(c.type, c.subtype), c.passes) << c.type << "/" << int{c.subtype};
    }
    // Asked without a subtype, the filter looks only at whether the type is listed: 141 passes the
    // inclusive one although its mask holds subtype 0 alone.
    EXPECT_TRUE(emptyInclusive.has(3));
    EXPECT_TRUE(inclusive.has(141));
    EXPECT_FALSE(inclusive.has(140));
    EXPECT_FALSE(exclusive.has(141));  // Only some of its subtypes are listed, and still it is rejected.
    EXPECT_TRUE(exclusive.has(140));
}

TEST(Filter, InsertMergesAndEraseRemovesWhatIsLeftEmpty) {
    Filter_t filter(Filter_t::Inclusive);
    auto const [first, inserted] = filter.insert(5, 1);
    EXPECT_TRUE(inserted);
    EXPECT_EQ(first->Type(), 5);
    // The bit joins the element already there: bits 1 and 2 give 0b110 and the size stays 1.
    EXPECT_EQ(filter.insert(5, 2).first->Subtypes(), 0b110u);
    EXPECT_EQ(filter.size(), 1u);
    // Without a subtype the whole mask is set, and type 3 takes its place before 5 though it came
    // later.
    filter.insert(3);
    EXPECT_EQ(ElementsOf(filter), (Elements_t{{3, 0xFFFFFFFF}, {5, 0b110}}));
    // The element of type 5 goes when its second and last bit is erased. Erasing 9, which is not
    // listed, changes nothing.
    filter.erase(5, 1);
    filter.erase(5, 2);
    filter.erase(9);
    EXPECT_EQ(ElementsOf(filter), (Elements_t{{3, 0xFFFFFFFF}}));
    // Subtype 4 is bit 0x10, so the full mask becomes 0xFFFFFFEF.
    filter.erase(3, 4);
    EXPECT_EQ(ElementsOf(filter), (Elements_t{{3, 0xFFFFFFEF}}));
    filter.clear();
    EXPECT_TRUE(filter.empty());
    // Clearing drops the elements but keeps the mode.
    EXPECT_FALSE(filter.exclusive());
}

TEST(Filter, ConstructorsTakeRangesAndArraysWithoutMerging) {
    EXPECT_EQ(ElementsOf(Filter_t(250, 252, Filter_t::Inclusive)),
              (Elements_t{{250, 0xFFFFFFFF}, {251, 0xFFFFFFFF}, {252, 0xFFFFFFFF}}));
    // A first type above the last gives an empty filter, not an error.
    EXPECT_TRUE(Filter_t(9, 8, Filter_t::Inclusive).empty());
    // A 16-bit counter that runs while it is <= 0xFFFF would never stop, as it wraps to 0.
    Filter_t const top(0xFFFE, 0xFFFF, Filter_t::Inclusive);  // Ends at the top of the range.
    EXPECT_EQ(ElementsOf(top), (Elements_t{{0xFFFE, 0xFFFFFFFF}, {0xFFFF, 0xFFFFFFFF}}));

    // Type 6 comes twice: the first mask, 0b10, stays and subtype 2 is dropped, where insert would
    // have merged them.
    FilterElement_t const elements[] = {FilterElement_t(6, std::uint8_t{1}), FilterElement_t(2),
                                        FilterElement_t(6, std::uint8_t{2})};
    EXPECT_EQ(ElementsOf(Filter_t(elements, 3, Filter_t::Exclusive)), (Elements_t{{2, 0xFFFFFFFF}, {6, 0b10}}));
    // 35 % 32 is 3, so the three entries set only two bits.
    std::uint8_t const subtypes[] = {0, 3, 35};
    EXPECT_EQ(FilterElement_t(1, subtypes, 3).Subtypes(), 0b1001u);
    EXPECT_TRUE(FilterElement_t(1, subtypes, 0).empty());
}

TEST(Filter, SumsKeepTheLeftMaskOfATypeThatBothHold) {
    Filter_t const left(FilterElement_t(5, std::uint8_t{1}), Filter_t::Inclusive);
    Filter_t right(FilterElement_t(5, std::uint8_t{2}), Filter_t::Inclusive);
    right.insert(6);
    // Type 5 keeps 0b10 and does not become 0b110: the union goes by type, not by subtype.
    EXPECT_EQ(ElementsOf(left + right), (Elements_t{{5, 0b10}, {6, 0xFFFFFFFF}}));
    Filter_t sum = left;
    EXPECT_EQ(ElementsOf(sum += right), (Elements_t{{5, 0b10}, {6, 0xFFFFFFFF}}));
    EXPECT_EQ(ElementsOf(left), (Elements_t{{5, 0b10}}));
    // The modes must agree even if the added filter is empty.
    EXPECT_FAILED_ASSERTION(sum += Filter_t(Filter_t::Exclusive));

    FilterElement_t element(5, std::uint8_t{1});
    // Single elements, unlike filters, do merge their masks: bits 1 and 4 give 0b10010. Their
    // types must be equal.
    element += FilterElement_t(5, std::uint8_t{4});
    EXPECT_EQ(element.Subtypes(), 0b10010u);
    EXPECT_FAILED_ASSERTION(element += FilterElement_t(6));
    EXPECT_EQ(element.All().Subtypes(), 0xFFFFFFFFu);
    // Order goes by type and ignores the mask, as the search in the sorted lists needs.
    EXPECT_FALSE(FilterElement_t(5) < FilterElement_t(5, std::uint8_t{1}));
    EXPECT_TRUE(FilterElement_t(4).LessThan(FilterElement_t(5)));
}

// Each mode against a map from type to mask.
TEST(Filter, RandomEditsAgreeWithAPlainMap) {
    for (auto const mode : {Filter_t::Inclusive, Filter_t::Exclusive}) {
        // A fixed seed for each mode makes a failing step repeatable.
        std::mt19937 random(mode + 11);
        Filter_t filter(mode);
        std::map<std::uint16_t, std::uint32_t> model;
        for (int step = 0; step < 5000; ++step) {
            // Few types, so that edits often hit one that is already listed.
            auto const type = static_cast<std::uint16_t>(random() % 40);
            // Goes up to 63 to cover the wrapping too: subtype 40 uses bit 8.
            auto const subtype = static_cast<std::uint8_t>(random() % 64);
            std::uint32_t const bit = std::uint32_t{1} << (subtype % 32);
            switch (random() % 5) {
                case 0:
                    filter.insert(type, subtype);
                    model[type] |= bit;
                    break;
                case 1:
                    filter.insert(type);
                    model[type] = 0xFFFFFFFF;
                    break;
                case 2:
                    filter.erase(type, subtype);
                    // The type goes with its last bit. contains is asked first because model[type]
                    // would add an entry for a missing type.
                    if (model.contains(type) && (model[type] &= ~bit) == 0) model.erase(type);
                    break;
                case 3:
                    filter.erase(type);
                    model.erase(type);
                    break;
                default: {
                    bool const listed = model.contains(type) && (model[type] & bit) != 0;
                    // An empty filter passes everything in both modes; otherwise exclusive turns
                    // the inclusive answer round.
                    bool const expected = model.empty() || (mode == Filter_t::Inclusive ? listed : !listed);
                    ASSERT_EQ(filter.has(type, subtype), expected) << "step " << step;
                    bool const typeListed = model.contains(type);
                    ASSERT_EQ(filter.has(type), model.empty() || (mode == Filter_t::Inclusive) == typeListed);
                }
            }
            // Catches an element kept with an empty mask, which a verdict alone might not reveal.
            ASSERT_EQ(filter.size(), model.size());
        }
        // std::map runs by ascending type, the order the filter must have kept.
        EXPECT_EQ(ElementsOf(filter), (Elements_t(model.begin(), model.end())));
    }
}

TEST(Filter, PredefinedFilters) {
    Elements_t cities;
    for (std::uint16_t type = 1; type <= 13; ++type) cities.emplace_back(type, 0xFFFFFFFF);
    cities.emplace_back(0x114, 0xFFFFFFFF);
    struct {
        Filter_t const& filter;
        Elements_t elements;
    } const cases[] = {
        {mpl::CityPointFilter(), cities},
        {mpl::BoundingPolyFilter(), {{0x4A, 0xFFFFFFFF}, {0x8D, 0b1}}},
        {mpl::ClipRegionFilter(), {{0x4B, 0xFFFFFFFF}, {0x8D, 0b10}}},
        {mpl::AllContourLineFilter(), {{0x20, 0xFFFFFFFF}, {0x21, 0xFFFFFFFF}, {0x22, 0xFFFFFFFF}, {0x49, 0b111}}},
    };
    for (auto const& c : cases) {
        EXPECT_FALSE(c.filter.exclusive());
        EXPECT_EQ(ElementsOf(c.filter), c.elements);
    }
    // Repeated calls give the same object.
    EXPECT_EQ(&mpl::CityPointFilter(), &mpl::CityPointFilter());
}

TEST(Filter, TheReadersInterface) {
    // Starts exclusive and filled, to show that MDB_vts_init replaces both mode and content.
    Filter_t filter(FilterElement_t(9), Filter_t::Exclusive);
    // 0x20 comes twice, with subtypes 1 and 3. Unlike the array constructor, MDB_vts_init merges
    // them, to 0b1010.
    std::uint16_t const types[] = {0x20, 0x10, 0x20};
    std::uint8_t const subtypes[] = {1, 2, 3};
    MDB_vts_init(filter, types, subtypes, 3);
    EXPECT_FALSE(filter.exclusive());
    EXPECT_EQ(ElementsOf(filter), (Elements_t{{0x10, 0b100}, {0x20, 0b1010}}));
    // Null subtypes list each type with its full mask.
    MDB_vts_init(filter, types, nullptr, 2);
    EXPECT_EQ(ElementsOf(filter), (Elements_t{{0x10, 0xFFFFFFFF}, {0x20, 0xFFFFFFFF}}));
    std::uint16_t type = 0;
    std::uint32_t mask = 0;
    MDB_vts_get(filter, std::next(filter.begin()), type, mask);
    EXPECT_EQ(type, 0x20);
    EXPECT_EQ(mask, 0xFFFFFFFFu);
    MDB_vts_clear(filter);
    EXPECT_TRUE(filter.empty());
    // Unlike clear, which keeps the mode, MDB_vts_clear turns the inclusive filter exclusive.
    EXPECT_TRUE(filter.exclusive());
    EXPECT_TRUE(filter.has(0x20, 0));
}

using mpl::MdrFilter_t;
using mpl::MdrFilterElement_t;

TEST(MdrFilter, ElementsMergeByGroupType) {
    MdrFilter_t filter;
    filter.insert(3, 1);
    filter.insert(3, 4);
    EXPECT_EQ(ElementsOf(filter), (Elements_t{{3, 0b10010}}));
    EXPECT_TRUE(filter.has(3));
    EXPECT_TRUE(filter.has(3, 33));  // Subtype 33 is subtype 1.
    EXPECT_FALSE(filter.has(3, 2));
    EXPECT_FALSE(filter.has(4, 1));
    filter.erase(7);
    filter.erase(3, 1);
    filter.erase(3, 4);
    EXPECT_TRUE(filter.empty());

    MdrFilter_t const left(MdrFilterElement_t(2, std::uint8_t{0}));
    MdrFilter_t const right(MdrFilterElement_t(2, std::uint8_t{5}));
    // Again the left mask stays; merging would have given 0b100001.
    EXPECT_EQ(ElementsOf(left + right), (Elements_t{{2, 0b1}}));
    // Both ends count, so 250 to 255 makes 6 types.
    EXPECT_EQ(MdrFilter_t(250, 255).size(), 6u);
    EXPECT_TRUE(MdrFilter_t(9, 8).empty());
    // A 32-bit argument is a whole mask, an 8-bit one a single subtype. The first element of type
    // 1 wins, so bit 0 is not added.
    MdrFilterElement_t const listed[] = {MdrFilterElement_t(1, std::uint32_t{0xF0}),
                                         MdrFilterElement_t(1, std::uint8_t{0})};
    EXPECT_EQ(ElementsOf(MdrFilter_t(listed, 2)), (Elements_t{{1, 0xF0}}));

    MdrFilterElement_t element(1, std::uint8_t{2});
    EXPECT_EQ((element += MdrFilterElement_t(1, std::uint8_t{3})).Subtypes(), 0b1100u);
    EXPECT_FAILED_ASSERTION(element += MdrFilterElement_t(2, std::uint8_t{0}));
    // The two ends of the mask, bits 0 and 31.
    std::uint8_t const subtypes[] = {0, 31};
    MdrFilterElement_t const listedSubtypes(1, subtypes, 2);
    EXPECT_EQ(listedSubtypes.Subtypes(), 0x80000001u);
    // The rest of the reader's record is zero.
    EXPECT_EQ(listedSubtypes.position + listedSubtypes.feature + listedSubtypes.base + listedSubtypes.length, 0u);
    EXPECT_EQ(listedSubtypes.subclass_key + listedSubtypes.subtype + listedSubtypes.exhausted, 0);
    // All changes the element itself, and the next line reads the full mask back from it.
    EXPECT_EQ(element.All().type, 1);
    EXPECT_EQ(element.subtype_mask, 0xFFFFFFFFu);
}

}  // namespace
