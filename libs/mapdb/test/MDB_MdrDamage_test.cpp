#include <chrono>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "MDB_MdrDamageIndex.h"
#include "MDB_MdrTestIndex.h"
#include "MDB_MdrWalk.h"
#include "MDB_TestMap.h"
#include "core/MDB_Open.h"
#include "index/MDB_MdrOpen.h"
#include "index/MDB_MdrRecords.h"

namespace {

// A header that counts 268 million features over a file of 246 bytes, whose few feature records follow each other in
// a cycle: the chain ends in a failure once it has taken as many steps as the file holds records.
TEST(MdrDamage, AFeatureChainIsWalkedNoFurtherThanTheFileHoldsRecords) {
    test::Bytes_t const bytes = test::Hex(
        "f7 00 54 41 4c 44 45 58 20 4d 44 52 01 00 00 00 00 0f 01 00 00 e4 04 01 00 00 00 00 00 a8 02 00 00"
        " 18 00 00 00 08 00 03 00 4e 6f 72 74 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00"
        " 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 c0 02 00 00 30 00 00 00 08 00 10 1c 00 00"
        " e8 02 00 00 12 00 00 00 01 00 00 00 00 00 00 d1 00 00 28 00 00 00 0a 00 a3 0a 00 00 00 00 00 00 00"
        " 00 00 00 00 00 00 00 00 00 22 03 00 00 06 00 00 00 02 00 00 0e 00 00 ff 0b 00 00 0a 00 00 00 00 00"
        " 00 00 00 00 00 00 50 00 f9 ff 10 00 03 4c 00 00 00 00 00 00 00 00 05 00 00 03 00 00 00 01 00 00 00"
        " 00 00 4d 05 00 00 01 00 00 00 00 00 4d 05 00 00 05 00 00 00 00 00 09 00 cd 00 00 00 0b 05 00 00 08"
        " 00 00 00 00 10 33 03 00 ea 32 00 f0 00 00 10");
    test::MemoryMapsDatabase_t database;
    database.Add(L"FAMILY.MDR", bytes);
    MDB_user_hndl_type handle{.database = database};
    MDB_mdr_work_area_type wa;
    ASSERT_EQ(MDB_mdr_open(&wa, "FAMILY", nullptr, handle), 0);
    ASSERT_GT(wa.mdr.values.tables[MDB_MDR_FEATURES].count, 1u << 27);
    auto const start = std::chrono::steady_clock::now();
    MDB_mdr_ufeat_type feature;
    EXPECT_EQ(MDB_mdr_get_feat_ex(&wa, &feature, 1, true), 1);  // Record 1 is on the cycle.
    for (std::uint32_t n = 2; n <= 4; ++n) EXPECT_LE(MDB_mdr_get_feat_ex(&wa, &feature, n, true), 1) << n;
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
    MDB_mdr_close(&wa);
}

// The largest buffer allocated whole while an index is read: the work area of the map that a label is loaded from.
// The maps have no routing nodes, so no node caches.
constexpr std::size_t cIndexBuffers = sizeof(MDB_work_area_tag_type);

// The sweep of each index, plain and with Huffman-coded labels, runs in parts that ctest runs side by side.
constexpr int cSweepParts = 3;

struct DamagedIndexPart_t {
    bool huffman;
    int part;
};

void PrintTo(DamagedIndexPart_t const& p, std::ostream* out) {
    *out << (p.huffman ? "Huffman" : "Plain") << p.part;
}

class DamagedIndex : public testing::TestWithParam<DamagedIndexPart_t> {};

// Its maps are whole: map k of the index is served as "MAPk", each with a few places and labels.
TEST_P(DamagedIndex, IsOpenedAndWalkedWithoutHarm) {
    test::MemoryMapsDatabase_t maps;
    for (int k = 1; k <= 3; ++k) {
        for (auto const& [extension, bytes] : test::WriteMap(test::OneSubdivision(mdrdamage::MapModel())).subfiles) {
            maps.Add(L"MAP" + std::to_wstring(k) + std::wstring(extension.begin(), extension.end()), bytes);
        }
    }
    test::Bytes_t const bytes = test::WriteIndex(mdrdamage::IndexModel(GetParam().huffman)).bytes;
    test::ForEachDamagedWithin(bytes, 300, cIndexBuffers,
                               [&](test::Bytes_t const& damaged) {
                                   test::MemoryMapsDatabase_t database;
                                   {
                                       test::Unwatched_t const copying;
                                       database = maps;
                                       database.Add(L"FAMILY.MDR", damaged);
                                   }
                                   MDB_user_hndl_type handle{.database = database};
                                   MDB_mdr_work_area_type wa;
                                   mdrdamage::OpenAndWalk(&wa, handle);
                                   EXPECT_EQ(wa.current_map.get(), nullptr);
                                   MDB_mdr_close(&wa);
                               },
                               test::cDamagedCheckTime, {GetParam().part, cSweepParts});
}

std::vector<DamagedIndexPart_t> Parts() {
    std::vector<DamagedIndexPart_t> parts;
    for (bool const huffman : {false, true}) {
        for (int part = 0; part < cSweepParts; ++part) parts.push_back({huffman, part});
    }
    return parts;
}

INSTANTIATE_TEST_SUITE_P(MdrDamage, DamagedIndex, testing::ValuesIn(Parts()),
                         [](testing::TestParamInfo<DamagedIndexPart_t> const& p) {
                             return (p.param.huffman ? "Huffman" : "Plain") + std::to_string(p.param.part);
                         });

}  // namespace
