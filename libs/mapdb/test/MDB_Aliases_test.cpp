#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "MDB_TestMap.h"
#include "MPB_TextHooks.h"
#include "Test_Expect.h"
#include "Test_Home.h"
#include "Test_MapWriter.h"
#include "features/MDB_Extended.h"
#include "features/MDB_Points.h"
#include "labels/MDB_Aliases.h"
#include "labels/MDB_Labels.h"

namespace {

using test::AliasEntry_t;
using test::MapModel_t;

constexpr std::uint32_t cPoint = 1u << 16 | 0x8001;

// An extended point named "Lamp" in language 5 with aliases "Lamp NL" (kind 0, language 3 = Dutch), "Lampe FR"
// (kind 2, language 1 = French) and "ampe" as the tail of "Lampe", not by the label id of "ampe" (typed, the last).
// An entry behind the last is never read. The point's local type table holds type 0x2A.
struct AliasMap_t {
    static MapModel_t Model(std::vector<AliasEntry_t> const& entries, bool typeTable) {
        MapModel_t model = test::OneSubdivision();
        model.subdivisions[0].regionBits = 0;
        model.extraLabels = {"Lamp NL", "Lampe FR", "Lampe", "ampe"};
        model.defaultAliasType = 0x11;
        model.localFields[2] = {1u << 0 | 1u << 8, true, {{0, 3}, {8, 3}}};
        test::ExtendedFeature_t lamp;
        lamp.type = 0x115;
        lamp.label = "Lamp";
        lamp.points = {{0x1000, 0x2000}};
        lamp.fields = {{0, test::AliasBlock(5, entries)}};
        if (typeTable) lamp.fields[8] = {0x2A};
        model.subdivisions[0].extendedPoints = {lamp};
        return model;
    }

    explicit AliasMap_t(bool typeTable = true) : map(Model(Entries(Model({}, true)), typeTable)) {
        point.values.point_id = cPoint;
        EXPECT_EQ(MDB_get_pnt(map.wa, &point), 0);
        block = point.values.references[0];
    }

    static std::vector<AliasEntry_t> Entries(MapModel_t const& model) {
        auto const labels = test::WriteMap(model).labels;
        return {{labels.at("Lamp NL"), 0, 3},
                {labels.at("Lampe FR"), 2, 1},
                {labels.at("Lampe") + 1, 1, 10, true, true},
                {labels.at("Lampe"), 0, 11}};
    }

    std::uint32_t Label(std::string const& text) const { return map.Label(text); }

    test::OpenedMap_t map;
    MDB_upnt_type point;
    std::uint32_t block = 0;
};

TEST(Aliases, WalkHandsOutTheOwnLabelThenTheEntries) {
    AliasMap_t aliases;
    ASSERT_EQ(aliases.map.status, 0);
    MDB_work_area_tag_type* const wa = aliases.map.wa;
    std::uint32_t const own = aliases.Label("Lamp");
    struct Entry_t {
        int language, kind;
        std::uint32_t label;
        int type;
        bool operator==(Entry_t const&) const = default;
    };
    std::vector<Entry_t> const expected = {{5, 0, own, 0},
                                           {3, 0, aliases.Label("Lamp NL"), 0},
                                           {1, 2, aliases.Label("Lampe FR"), 0},
                                           {10, 1, aliases.Label("Lampe") + 1, 0xFF}};
    for (std::uint32_t capacity : {1u, 2u, 7u}) {
        SCOPED_TRACE(capacity);
        mdb_lcl_alias_info_type info;
        ASSERT_EQ(mdb_get_lcl_alias_info(wa, aliases.block, own, &info), 0);
        EXPECT_EQ(info.language, 5);
        std::vector<Entry_t> walked;
        std::vector<mdb_lcl_alias_type> out(capacity);
        std::uint32_t count = 0;
        int status = 0;
        while ((status = mdb_get_lcl_aliases(wa, &info, out.data(), capacity, &count)) == 0) {
            for (std::uint32_t i = 0; i < count; ++i) {
                walked.push_back({out[i].language, out[i].kind, out[i].label, out[i].type});
            }
            for (std::uint32_t i = count; i < capacity; ++i) EXPECT_EQ(out[i].label, 0xFFFFFFFFu);
        }
        EXPECT_EQ(status, 3);
        EXPECT_EQ(walked, expected);
    }
    // Without a block only the own label.
    mdb_lcl_alias_info_type info;
    ASSERT_EQ(mdb_get_lcl_alias_info(wa, MDB_ALIAS_NONE, own, &info), 0);
    mdb_lcl_alias_type alias;
    std::uint32_t count = 0;
    ASSERT_EQ(mdb_get_lcl_aliases(wa, &info, &alias, 1, &count), 0);
    EXPECT_EQ(alias.label, own);
    EXPECT_EQ(mdb_get_lcl_aliases(wa, &info, &alias, 1, &count), 3);
    EXPECT_EQ(mdb_get_lcl_aliases(wa, &info, &alias, 0, &count), 1);
}

TEST(Aliases, EntriesByIndexAndByLabel) {
    AliasMap_t aliases;
    ASSERT_EQ(aliases.map.status, 0);
    MDB_work_area_tag_type* const wa = aliases.map.wa;
    std::uint32_t const own = aliases.Label("Lamp");
    std::uint32_t found = 0;
    ASSERT_EQ(MDB_get_alias_id(wa, aliases.block, own, &found, 0), 0);
    EXPECT_EQ(found, own);
    ASSERT_EQ(MDB_get_alias_id(wa, aliases.block, own, &found, 2), 0);
    EXPECT_EQ(found, aliases.Label("Lampe FR"));
    EXPECT_EQ(MDB_get_alias_id(wa, aliases.block, own, &found, 5), 3);
    EXPECT_EQ(found, 0xFFFFFFFFu);
    EXPECT_EQ(mdb_get_alias_idx(wa, aliases.block, own, aliases.Label("Lamp NL")), 1);
    EXPECT_EQ(mdb_get_alias_idx(wa, aliases.block, own, aliases.Label("Lampe") + 1), 3);
    EXPECT_EQ(mdb_get_alias_idx(wa, aliases.block, own, aliases.Label("ampe")), 3);  // By its text.
    // "Lampe" itself stands behind the last entry; a text that no entry has gives 0.
    EXPECT_EQ(mdb_get_alias_idx(wa, aliases.block, own, aliases.Label("Lampe")), 0);
    EXPECT_EQ(mdb_get_alias_idx(wa, aliases.block, MDB_ALIAS_NONE, aliases.Label("Lamp")), 0);
}

TEST(Aliases, TypesFromTheLocalTableOrTheDefault) {
    for (bool table : {true, false}) {
        AliasMap_t aliases(table);
        ASSERT_EQ(aliases.map.status, 0);
        MDB_work_area_tag_type* const wa = aliases.map.wa;
        mdb_lcl_ha_type_info_type types;
        ASSERT_EQ(mdb_get_lcl_type_info(wa, aliases.point.values.references[1], &types), 0);
        EXPECT_EQ(types.start == MDB_ALIAS_NONE, !table);
        for (auto const& [type, resolved] : {std::pair{0xFF, table ? 0x2A : 0x11}, {0, 0}, {7, 7}}) {
            mdb_lcl_alias_type alias{0, 0, 1, static_cast<std::uint8_t>(type)};
            ASSERT_EQ(mdb_get_lcl_ha_types(wa, &alias, &types), 0);
            EXPECT_EQ(alias.type, resolved);
        }
        EXPECT_EQ(mdb_get_lcl_ha_types(wa, nullptr, &types), 1);
    }
}

// The label of the point and the chosen alias for the user's language, in a process of its own.
void ExpectNamed(char const* language, int code, std::string const& name, int index) {
    test::InFreshProcess([=] {
        test::ScopedEnv_t const chosen("LANGUAGE", language);
        ASSERT_EQ(MDB_get_language(), code);
        AliasMap_t aliases;
        ASSERT_EQ(aliases.map.status, 0);
        std::uint32_t label = 0;
        std::uint8_t at = 0xEE;
        ASSERT_EQ(mdb_get_alias_lang_idx(aliases.map.wa, aliases.block, aliases.Label("Lamp"), &label, &at), 0);
        EXPECT_EQ(label, aliases.Label(name));
        EXPECT_EQ(at, index);
        char text[40];
        ASSERT_EQ(MDB_get_lbl_id(aliases.map.wa, &aliases.point, MDB_LBL_POINT, text, sizeof text, 0x800000), 0);
        EXPECT_EQ(std::string(text), name);
        // Without a destination the point takes the chosen label.
        ASSERT_EQ(MDB_get_lbl_id(aliases.map.wa, &aliases.point, MDB_LBL_POINT, nullptr, 0, 0), 0);
        EXPECT_EQ(aliases.point.values.label, aliases.Label(name));
    });
}

TEST(AliasesInTheUsersLanguage, Dutch) {
    ExpectNamed("nl", 3, "Lamp NL", 1);
}

TEST(AliasesInTheUsersLanguage, ItalianIsTheOwnLabelsLanguage) {
    ExpectNamed("it", 5, "Lamp", 0);
}

TEST(AliasesInTheUsersLanguage, FrenchOfKindTwoIsPassedOver) {
    ExpectNamed("fr", 1, "Lamp", 0);
}

TEST(AliasesInTheUsersLanguage, SwedishHasNone) {
    ExpectNamed("sv", 7, "Lamp", 0);
}

}  // namespace
