/*
 * Writes a search index from a model, opens it, and reads its survey records back through the
 * getters to compare them field by field with the model. The records form five levels, and in the
 * first four the last field of a record is the number of its first child in the next level; the
 * range getters turn those numbers into a first and last child. The other test varies how many
 * levels the header describes and checks which getters still find their records.
 */
#include <gtest/gtest.h>

#include "MDB_MdrTestIndex.h"
#include "index/MDB_MdrSurvey.h"

namespace {

using test::IndexModel_t;

std::int32_t Semicircle(std::uint32_t stored) {
    // The shift is done unsigned, so bit 23 of the stored 24-bit value moves into the sign bit
    // without signed overflow: 0x800000 becomes INT32_MIN and 0x7FFFFF becomes 0x7FFFFF00.
    return static_cast<std::int32_t>(stored << 8);
}

TEST(MdrSurvey, EveryRecordAndChildRangeEqualsTheModel) {
    for (bool const labels : {true, false}) {
        IndexModel_t const m = test::SurveyedIndex(labels);
        test::OpenedIndex_t index(m);
        ASSERT_EQ(index.status, 0);
        auto const& levels = m.survey->levels;
        for (std::uint32_t n = 1; n <= 2; ++n) {
            auto const& f = levels[0].records[n - 1];
            // The label field is optional and comes first, so without it the other fields move
            // down one place: the code is f[1] with labels and f[0] without.
            std::size_t const k = labels ? 1 : 0;
            MDB_mdr_pls_ustate_type state{};
            ASSERT_EQ(MDB_mdr_get_pls_state(index.wa, n, &state), 0);
            EXPECT_EQ(state.lbl, labels ? f[0].first : 0xFFFFFFFF);
            EXPECT_EQ(state.code, f[k].first);
            EXPECT_EQ(state.map_rnum, f[k + 1].first);
            EXPECT_EQ(state.local_id, f[k + 2].first);
            EXPECT_EQ(state.first_township, f[k + 3].first);
        }
        for (std::uint32_t n = 1; n <= 3; ++n) {
            auto const& f = levels[1].records[n - 1];
            MDB_mdr_pls_utownship_type township{};
            ASSERT_EQ(MDB_mdr_get_pls_township(index.wa, n, &township), 0);
            EXPECT_EQ(township.one_bit, f[0].first);
            EXPECT_EQ(township.two_bit, f[1].first);
            EXPECT_EQ(township.number, f[2].first);
            EXPECT_EQ(township.first_range, f[3].first);
        }
        for (std::uint32_t n = 1; n <= 4; ++n) {
            auto const& f = levels[2].records[n - 1];
            MDB_mdr_pls_urange_type range{};
            ASSERT_EQ(MDB_mdr_get_pls_range(index.wa, n, &range), 0);
            EXPECT_EQ(range.one_bit, f[0].first);
            EXPECT_EQ(range.two_bit, f[1].first);
            EXPECT_EQ(range.second_one_bit, f[2].first);
            EXPECT_EQ(range.number, f[3].first);
            EXPECT_EQ(range.first_section, f[4].first);
        }
        for (std::uint32_t n = 1; n <= 2; ++n) {
            MDB_mdr_pls_usection_type section{};
            ASSERT_EQ(MDB_mdr_get_pls_section(index.wa, n, &section), 0);
            EXPECT_EQ(section.number, levels[3].records[n - 1][0].first);
            EXPECT_EQ(section.first_object, levels[3].records[n - 1][1].first);
        }
        for (std::uint32_t n = 1; n <= 3; ++n) {
            auto const& f = levels[4].records[n - 1];
            MDB_mdr_pls_uobj_type object{};
            ASSERT_EQ(MDB_mdr_get_pls_obj(index.wa, n, &object), 0);
            EXPECT_EQ(object.map_rnum, f[0].first);
            EXPECT_EQ(object.box.south, Semicircle(f[1].first));
            EXPECT_EQ(object.box.west, Semicircle(f[2].first));
            EXPECT_EQ(object.box.north, Semicircle(f[3].first));
            EXPECT_EQ(object.box.east, Semicircle(f[4].first));
            EXPECT_EQ(object.local_id, f[5].first);
        }
        // Literal values for record 1, so that the coordinate check does not rest on Semicircle
        // alone.
        MDB_mdr_pls_uobj_type first{};
        MDB_mdr_get_pls_obj(index.wa, 1, &first);
        EXPECT_EQ(first.box.south, INT32_MIN);  // 0x800000
        EXPECT_EQ(first.box.west, 0x7FFFFF00);  // 2^31 − 256

        // Child ranges, by a linear scan of each level's first-child fields.
        using Range = int (*)(MDB_mdr_work_area_type*, std::uint32_t, std::uint32_t*, std::uint32_t*);
        Range const operations[] = {MDB_mdr_get_pls_state_range, MDB_mdr_get_pls_township_range,
                                    MDB_mdr_get_pls_range_range, MDB_mdr_get_pls_section_range};
        for (std::size_t level = 0; level < 4; ++level) {
            auto const& records = levels[level].records;
            std::uint32_t const children = static_cast<std::uint32_t>(levels[level + 1].records.size());
            for (std::uint32_t n = 1; n <= records.size(); ++n) {
                std::uint32_t const want = records[n - 1].back().first;
                // A range ends just before the next record's first child, and the last record's
                // range runs to the end of the child level. With first children 1 and 3 and three
                // children, record 1 gives 1 to 2 and record 2 gives 3 to 3.
                std::uint32_t const wantLast = n < records.size() ? records[n].back().first - 1 : children;
                std::uint32_t a = 0, b = 0;
                ASSERT_EQ(operations[level](index.wa, n, &a, &b), 0);
                EXPECT_EQ(a, want) << level << " " << n;
                EXPECT_EQ(b, wantLast) << level << " " << n;
            }
            std::uint32_t a = 7, b = 7;
            EXPECT_EQ(operations[level](index.wa, static_cast<std::uint32_t>(records.size() + 1), &a, &b), 1);
            EXPECT_EQ(a, 7u);  // Untouched.
        }
    }
}

TEST(MdrSurvey, ShortAndOverlongBlocksReadAsFarAsTheyHold) {
    for (int descriptors : {0, 1, 3, 5}) {
        IndexModel_t m = test::SurveyedIndex(true);
        m.survey->descriptors = descriptors;
        // Two bytes plus 14 for each descriptor: 0 descriptors give 2, 5 give 72.
        m.survey->length = static_cast<std::uint16_t>(2 + 14 * descriptors);
        test::OpenedIndex_t index(m);
        ASSERT_EQ(index.status, 0);
        MDB_mdr_pls_uobj_type object{};
        MDB_mdr_pls_ustate_type state{};
        // Objects are the fifth level, so only the full five descriptors reach them, while states
        // need just the first.
        EXPECT_EQ(MDB_mdr_get_pls_obj(index.wa, 1, &object), descriptors == 5 ? 0 : 1) << descriptors;
        EXPECT_EQ(MDB_mdr_get_pls_state(index.wa, 1, &state), descriptors >= 1 ? 0 : 1) << descriptors;
    }
    test::OpenedIndex_t none(test::FamilyIndex());
    MDB_mdr_pls_ustate_type state{};
    EXPECT_EQ(MDB_mdr_get_pls_state(none.wa, 1, &state), 1);
    // A failed read leaves the same label value as a state stored without one.
    EXPECT_EQ(state.lbl, 0xFFFFFFFFu);
}

}  // namespace
