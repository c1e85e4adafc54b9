/*
 * Checks how a receiver's list of protocols is read and queried, and how it is filled in by
 * product and software version when it is absent or incomplete. Text turns a list into one string,
 * so that a comparison covers order and duplicates too. The expected lists are checked product by
 * product, and RowCount then compares the size of the built-in tables, so that a row without an
 * expectation is noticed. The last test covers the fixed records of some products and what a
 * received frame does to them.
 */
#include <cstdio>
#include <sstream>

#include "IOA_Candidates.h"
#include "IOA_Exception.h"
#include "IOA_UnitAVDInfo.h"
#include "Test_Bytes.h"
#include "Test_Expect.h"

namespace ioa {
namespace {

using test::Hex;
using Result_t = Candidates_t::Result_t;

// Each entry becomes its letter and a number padded with zeros to three digits, so 'D' and 1 give
// "D001". Numbers are expected to have no more than three digits.
std::string Text(Protocols_t const& protocols) {
    std::string text;
    for (auto const& [tag, number] : protocols) {
        std::string const digits = std::to_string(number);
        text += (text.empty() ? "" : " ") + (tag + std::string(3 - digits.size(), '0')) + digits;
    }
    return text;
}

// The version is signed, which lets a test ask for -1, below the first version of any row that
// starts at 0.
ProductData_t Product(int id, int version) {
    ProductData_t product;
    product.productId = static_cast<std::uint16_t>(id);
    product.softwareVersion = static_cast<std::int16_t>(version);
    return product;
}

// Counts the rows of a table through FindBest alone. Each row found lowers the next question to
// one below its version: with rows at 200 and 100 it asks for 32766, 199 and 99, and counts two.
// Rows with equal product and version count once, and products from 1000 on are not seen.
int RowCount(Candidates_t const& table) {
    int count = 0;
    for (int product = 0; product < 1000; ++product) {
        Candidates_t::Candidate_t row{product, INT16_MAX};
        while (table.FindBest(product, row.softwareVersion - 1, row) == Result_t::Found) ++count;
    }
    return count;
}

TEST(Protocols, ReadingAppendsWholeEntries) {
    Protocols_t protocols("P000");
    // The numbers have their low byte first: 8c 03 is 908 and 8f 03 is 911. The last entry lacks a
    // byte and is dropped without an error, while P000 from before stays in front.
    protocols.AcceptFrame(iol::Frame_t(253, Hex("'A' 8c 03 'D' 8f 03 'D' 01")));
    EXPECT_EQ(Text(protocols), "P000 A908 D911");
    EXPECT_EQ(protocols.ProduceFrame().Payload(), Hex("'P' 00 00 'A' 8c 03 'D' 8f 03"));
}

TEST(Protocols, EachQueryLooksForItsEntries) {
    using P = Protocols_t;
    // A row may leave out its last lists, which are then empty. Order matters in the texts: the
    // first A100 decides even if a later one would do, and D911 must come directly after A908.
    // Malformed lists name a protocol without the data types it needs, which raises an exception
    // instead of answering no.
    struct {
        bool (P::*query)() const;
        std::vector<char const*> yes;
        std::vector<char const*> no;
        std::vector<char const*> malformed;
    } const cases[] = {
        {&P::SupportsCommands, {"A010"}, {"A011 D010"}},
        {&P::SupportsWaypointTransfer, {"A100 D108", "A100 D403 A100"}, {"A100 D153 A100 D108"}, {"A100", "A100 A200"}},
        {&P::SupportsProxWaypointTransfer, {"A400 D155"}, {"A400 D450"}},
        {&P::SupportsRouteTransfer,
         {"A200 D201 D108 A201", "A200 D201 D999 A201 D202 D110 D210"},
         {"A201 D202 D110 D211", "A200 D108 D201"},
         {"A200 D201 A201 D202 D110 D210", "A201 D202 D110"}},
        {&P::SupportsTrackTransfer,
         {"A300 D300", "A301 D310 D301", "A302 D312 D304"},
         {"A301 D301 D310"},
         {"A302 D311"}},
        {&P::SupportsTimeTransfer, {"A600"}},
        {&P::SupportsNaming, {"A601"}},
        {&P::SupportsFlightTransfer, {"D650 A650"}, {"A650", "D650"}},
        {&P::SupportsMapInstallation, {"A900"}},
        {&P::SupportsAVDInfo, {"A901 D901", "A901 D902"}, {"A901 D900"}},
        {&P::SupportsTawsInfo, {"A901 D902"}, {"A901 D901"}},
        {&P::SupportsIDReporting, {"A903"}},
        {&P::SupportsAutoRouting, {"A904"}},
        {&P::SupportsImageTransfer, {"A907 D907", "A907 D910"}, {"A907 D911"}},
        {&P::SupportsRegionSizeQuery, {"A908 D911 D912"}, {"A908 D912 D911"}, {"D911 A908"}},
        {&P::SupportsDEM, {"A914"}},
        {&P::SupportsCompressedMaps, {"A916"}},
        {&P::SupportsCustomPoiTransfer, {"A917 D917"}, {"A917 D918"}},
        {&P::SupportsProductInventory, {"D918 A918"}, {"A918"}},
        {&P::SupportsInitFix, {"A921"}},
    };
    for (auto const& [query, yes, no, malformed] : cases) {
        // An empty list supports nothing. The first text of `yes` names the row in the message, so
        // that list must not be empty.
        EXPECT_FALSE((P().*query)()) << yes.front();
        for (char const* list : yes) EXPECT_TRUE((P(list).*query)()) << list;
        for (char const* list : no) EXPECT_FALSE((P(list).*query)()) << list;
        for (char const* list : malformed) EXPECT_THROW((P(list).*query)(), Exception_t) << list;
    }
}

TEST(Candidates, TheHighestVersionNotAboveTheReceiversDecides) {
    // Blanks, tabs and missing zeros make no difference, and reading a row stops at what it cannot
    // understand, so A9 after the question mark is lost. Of two rows with the same product and
    // version the first wins, so A003 is never chosen. The second argument is added at the end of
    // every list, even that of a row without protocols.
    std::string_view const rows[] = {"5 200 A 002", "5\t100  A001 D1 ? A9", "5 200 A003", "6 0"};
    Candidates_t const table(rows, "P000");
    Candidates_t::Candidate_t best;
    EXPECT_EQ(table.FindBest(4, 100, best), Result_t::UnknownProduct);
    EXPECT_EQ(table.FindBest(5, 99, best), Result_t::VersionTooOld);

    // FindBest fills `best`, so it has to run before Text reads it; the conditional operator
    // guarantees that order.
    auto const list = [&](int product, int version) {
        return table.FindBest(product, version, best) == Result_t::Found ? Text(best.protocols) : "none";
    };
    EXPECT_EQ(list(5, 199), "A001 D001 P000");
    EXPECT_EQ(list(5, 200), "A002 P000");
    EXPECT_EQ(list(6, 0), "P000");
}

TEST(Candidates, EveryReceiverWithoutAListGetsItsOwn) {
    struct {
        char const* products;  // With the first version after a point, unless that is 0.
        std::string list;
    } const cases[] = {
        {"7", "L001 A010 A100 D100 A200 D200 D100 A500 D500"},
        {"13 18 23 24 25 35 42", "L001 A010 A100 D100 A200 D200 D100 A300 D300 A400 D400 A500 D500"},
        {"14", "L001 A010 A100 D100 A200 D200 D100 A400 D400 A500 D500"},
        {"15", "L001 A010 A100 D151 A200 D200 D151 A400 D151 A500 D500"},
        {"20 33 34 52", "L002 A011 A100 D150 A200 D201 D150 A400 D450 A500 D550"},
        {"22 36", "L001 A010 A100 D152 A200 D200 D152 A300 D300 A400 D152 A500 D500 A903"},
        {"29 44", "L001 A010 A100 D101 A200 D201 D101 A300 D300 A400 D101 A500 D500"},
        {"29.400", "L001 A010 A100 D102 A200 D201 D102 A300 D300 A400 D102 A500 D500"},
        {"31 41 47 55 56 59 61 62 74", "L001 A010 A100 D100 A200 D201 D100 A300 D300 A500 D500"},
        {"36.300", "L001 A010 A100 D152 A200 D200 D152 A300 D300 A500 D500 A903"},
        {"39", "L001 A010 A100 D151 A200 D201 D151 A300 D300 A500 D500 A903"},
        {"45", "L001 A010 A100 D152 A200 D201 D152 A300 D300 A500 D500 A903"},
        {"48", "L001 A010 A100 D154 A200 D201 D154 A300 D300 A500 D501 A903"},
        {"49 76 88", "L001 A010 A100 D102 A200 D201 D102 A300 D300 A400 D102 A500 D501"},
        {"50", "L001 A010 A100 D152 A200 D201 D152 A300 D300 A500 D501"},
        {"53 112", "L001 A010 A100 D152 A200 D201 D152 A300 D300 A500 D501 A903"},
        {"64 98", "L002 A011 A100 D150 A200 D201 D150 A400 D450 A500 D551"},
        {"71", "L001 A010 A100 D155 A200 D201 D155 A300 D300 A500 D501 A903"},
        {"72", "L001 A010 A100 D104 A200 D201 D104 A300 D300 A500 D501"},
        {"73 77.350 97 103", "L001 A010 A100 D103 A200 D201 D103 A300 D300 A500 D501"},
        {"77", "L001 A010 A100 D100 A200 D201 D100 A300 D300 A400 D400 A500 D501"},
        {"77.301 77.361 87 95 96 100 105 106", "L001 A010 A100 D103 A200 D201 D103 A300 D300 A400 D403 A500 D501"},
    };
    for (auto const& [products, list] : cases) {
        std::istringstream words(products);
        for (std::string word; words >> word;) {
            int id = 0;
            // It stays 0 when the word has no point: "77.350" gives product 77 and version 350,
            // "7" gives 7 and 0.
            int version = 0;
            std::sscanf(word.c_str(), "%d.%d", &id, &version);
            Protocols_t protocols;
            SynthesizeMissingPcp(Product(id, version), protocols);
            // This tail is the same for every product, so the table above leaves it out.
            EXPECT_EQ(Text(protocols), list + " P000 A000 A600 D600 A700 D700") << word;
        }
    }
    // The table above has 55 words, one for each row that is expected.
    EXPECT_EQ(RowCount(NoPcpCandidates()), 55);

    Protocols_t none;
    // Product 29 has rows from versions 0 and 400. Nothing matches -1, and the list must stay
    // empty instead of getting the common tail.
    SynthesizeMissingPcp(Product(29, -1), none);
    EXPECT_TRUE(none.empty());
}

TEST(Candidates, EveryIncompleteListIsCompleted) {
    // The default list lacks A001, which is then added for every product, after any other
    // addition.
    auto const completed = [](int id, int version, char const* list = "L001") {
        Protocols_t protocols(list);
        AppendMissingProtocols(Product(id, version), protocols);
        return Text(protocols);
    };
    for (int const id : {22, 36, 39, 45, 48, 53, 71, 112, 128}) EXPECT_EQ(completed(id, 0), "L001 A903 A001") << id;

    // Product, first version and the version after the last. For 67 that means 202 and 204 get
    // A900, while 201 and 205 do not.
    int const ranges[][3] = {{67, 202, 205}, {78, 200, 206}, {118, 202, 204}, {119, 200, 203}, {129, 200, 202}};
    for (auto const& [id, from, until] : ranges) {
        for (int const version : {from, until - 1}) EXPECT_EQ(completed(id, version), "L001 A900 A001") << id;
        for (int const version : {from - 1, until}) EXPECT_EQ(completed(id, version), "L001 A001") << id;
    }
    // Nine products without a range take one row each, and the five ranges take two each, one for
    // the start and one for the end: 9 + 10 = 19.
    EXPECT_EQ(RowCount(IncompletePcpCandidates()), 19);
    // What the list already has is not added twice.
    EXPECT_EQ(completed(22, 0, "A001 A903"), "A001 A903");
}

TEST(LegacyUnits, EveryOneHasItsRecord) {
    // The comparison below includes the order, so the records must come by ascending id.
    std::vector<std::array<std::uint32_t, 4>> rows;
    for (auto const& [id, info] : LegacyAvdProducts()) {
        rows.push_back({id, info.firstValue, info.thirdValue, static_cast<std::uint32_t>(info.transferProtocol)});
        EXPECT_TRUE(info.isBuiltIn && info.smallNumber == 0 && info.secondValue == 0);
    }
    decltype(rows)
        const expected{{22, 0xBFFFC, 28, 1}, {36, 0xFFFFC, 28, 1}, {39, 0x3BFFC, 20, 1}, {45, 0xFFFFC, 28, 1},
                       {48, 62, 35, 1},      {53, 58, 31, 1},      {71, 70, 44, 0},      {112, 58, 31, 0}};
    EXPECT_EQ(rows, expected);

    UnitAVDInfo_t info = LegacyAvdProducts().at(22);
    // In the frame the second value comes before the first, hence 2 ahead of 1. The record is a
    // copy of the built-in one for 22, so the frame has real values to replace.
    info.AcceptFrame(iol::Frame_t(38, Hex("02 00 00 00  01 00 00 00  03 00 00 00  'ABCDEFG' 09")));
    EXPECT_EQ(std::tie(info.firstValue, info.secondValue, info.thirdValue, info.identification[6], info.smallNumber),
              std::tuple(1U, 2U, 3U, 'G', 9));
    // A received frame also takes away the marks of a built-in record, not just its numbers.
    EXPECT_FALSE(info.isBuiltIn || info.transferProtocol != UnitAVDInfo_t::TransferProtocol_t::Default);
}

}  // namespace
}  // namespace ioa
