#include <map>
#include <set>

#include "IOV_Codes.h"
#include "IOV_Exception.h"
#include "Test_Expect.h"

namespace iov {
namespace {

constexpr int cLocked = -1;
using Pairs_t = std::map<int, int>;

Pairs_t Shifted(int first, int last, int by, Pairs_t more = {}) {
    for (int code = first; code <= last; ++code) more[code] = code + by;
    return more;
}

// The value of every byte that the table takes.
Pairs_t Received(CodeTable_t const& table) {
    Pairs_t values;
    for (std::uint16_t code = 0; code < 256; ++code) {
        try {
            if (table.Accepted(code).IsKnown()) values[code] = table.Value(table.Accepted(code).Value());
        } catch (WaypointLocked_t const&) {
            values[code] = cLocked;
        }
    }
    return values;
}

TEST(Codes, StrictTablesTakeTheirCodesAndNoOthers) {
    Pairs_t const classes = Shifted(64, 70, -63, Shifted(128, 132, -120, {{0, 0}, {255, 0}}));
    struct {
        CodeTable_t const& table;
        Pairs_t values;
    } const cases[] = {
        {gcDspl103, {{0, 1}, {1, 0}, {2, 2}}},
        {gcDspl104, {{0, 1}, {1, 0}, {3, 1}, {5, 2}}},
        {gcColor107, {{0, 0}, {1, 10}, {2, 11}, {3, 13}}},
        {gcColor108, Shifted(0, 15, 1, {{255, 0}})},
        {gcDsplColor109, Shifted(0, 15, 1, {{31, 0}})},
        {gcType108, classes},
        {gcType110, Shifted(1, 1, 12, classes)},
        {gcType150, Shifted(0, 3, 1, {{4, 0}, {5, 5}, {6, 6}})},
        {gcType151, {{0, 1}, {1, 4}, {2, 0}, {3, cLocked}}},
        {gcType152, Shifted(0, 3, 1, {{4, 0}, {5, cLocked}})},
        {gcType154, Shifted(0, 3, 1, {{4, 0}, {5, 5}, {6, 6}, {7, 7}, {8, 0}, {9, cLocked}})},
        {gcDirection210, Shifted(0, 2, 0)},
        {gcType210, Shifted(0, 3, 0, {{255, 3}})},
    };
    for (auto const& each : cases) EXPECT_EQ(Received(each.table), each.values) << &each - cases;

    std::vector<int> symbols;
    for (auto const& pair : Received(gcSmbl103)) symbols.push_back(pair.second);
    EXPECT_THAT(symbols, testing::ElementsAre(18, 10, 8, 56, 7, 37, 0, 19, 63, 14, 64, 38, 65, 57, 43, 67));
}

TEST(Codes, AValueWithoutARowIsSentAsTheFallback) {
    struct {
        CodeTable_t const& table;
        int value;
        int code;
    } const cases[] = {
        {gcSmbl103, 141, 0},     {gcColor107, 12, 0},    {gcColor108, 17, 255},    {gcColor110, 17, 16},
        {gcDsplColor109, 0, 31}, {gcDsplColor110, 0, 0}, {gcDsplColor109, 17, 31}, {gcDsplColor110, 17, 16},
        {gcType108, 13, 0},      {gcType110, 13, 1},     {gcType150, 5, 5},        {gcType150, 7, 4},
        {gcType151, 8, 2},       {gcType152, 5, 4},      {gcType154, 5, 4},        {gcType154, 7, 4},
    };
    for (auto const& each : cases) EXPECT_EQ(each.table.Code(each.value), each.code) << &each - cases;
    EXPECT_THROW(Color108_t(16), glo::OutOfRange_t);
}

TEST(Codes, EverySymbolHasACodeOfItsOwn) {
    std::set<int> codes;
    for (int symbol = 0; symbol < 600; ++symbol) {
        if (vdb::IsValid(vdb::Symbol_t{symbol})) codes.insert(gcSmbl102.Code(symbol));
    }
    EXPECT_EQ(codes.size(), 313U);

    Pairs_t const samples = {{19, 19},    {21, 20},    {167, 54},   {181, 150},  {7743, 563},  {8284, 141}, {8286, 140},
                             {8317, 178}, {8349, 214}, {8380, 248}, {8384, 227}, {16402, 116}, {20, 18},    {8201, 18}};
    for (auto const& [code, symbol] : samples) {
        EXPECT_EQ(gcSmbl102.Value(gcSmbl102.Accepted(static_cast<std::uint16_t>(code)).Value()), symbol) << code;
    }
}

}  // namespace
}  // namespace iov
