/*
 * Stores and reads the data of a geocache through one layout for both directions, so the two
 * cannot differ in order. Write runs cLayout on the object itself, and Read runs it through
 * ReadWhole. The order of the transfers is the stored format, so moving one makes existing
 * documents unreadable.
 */
#include "VDB_Geocache.h"

#include "VDB_Layout.h"

namespace vdb {
namespace {

constexpr auto cTextPairLayout = [](auto& document, auto& pair) { Transfer(document, pair.text1, pair.text2); };
constexpr auto cDescriptionLayout = [](auto& document, auto& part) { Transfer(document, part.text, part.flag); };
constexpr auto cBugLayout = [](auto& document, auto& bug) { Transfer(document, bug.optText, bug.text1, bug.text2); };

constexpr auto cLogLayout = [](auto& document, auto& log) {
    Transfer(document, log.optText1, log.optText2);
    TransferList(document, log.persons, cTextPairLayout);
    TransferList(document, log.texts, cTextPairLayout);
    TransferList(document, log.positions);
    Transfer(document, log.optText3);
};

// Makes a layout for a list within a list. Two groups with 3 and 1 logs are stored as 2, then 3
// and three logs, then 1 and one log.
constexpr auto GroupOf(auto layout) {
    return [layout](auto& document, auto& group) { TransferList(document, group, layout); };
}

constexpr auto cLayout = [](auto& document, auto& cache) {
    // A document with data version 110 has none of these fields, so Read leaves the target with
    // default values.
    if (!Since(document, 111)) return;
    Transfer(document, cache.optText1, cache.optText2);
    TransferList(document, cache.persons, cTextPairLayout);
    Transfer(document, cache.optText3, cache.optText4);
    Transfer(document, cache.optText5, cache.optText5);  // Stored documents have it twice; the later one counts.
    Transfer(document, cache.optText6, cache.optText7, cache.optText8);
    TransferList(document, cache.descriptions1, cDescriptionLayout);
    TransferList(document, cache.descriptions2, cDescriptionLayout);
    Transfer(document, cache.optText9);
    TransferList(document, cache.logGroups, GroupOf(cLogLayout));
    TransferList(document, cache.travelBugGroups, GroupOf(cBugLayout));
    Transfer(document, cache.text1, cache.text2, cache.text3);
};

}  // namespace

void GeocacheData_t::Write(doc::Output_t& out) const {
    cLayout(out, *this);
}

void GeocacheData_t::Read(doc::Input_t& in) {
    ReadWhole(in, *this, cLayout);
}

}  // namespace vdb
