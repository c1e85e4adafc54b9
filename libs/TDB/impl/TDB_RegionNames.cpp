/*
 * Reads region and subregion names through one template, each reading replacing the names held
 * before.
 */
#include "TDB_RegionNames.h"

#include "TDB_Record.h"

namespace tdb {
namespace {

template <class Key>
void ReadNames(bin::istream& in, RecordType_t type, std::map<Key, std::wstring>& names) {
    if (in.fail()) return;
    names.clear();
    bin::oldrecord_t record;
    if (!ReadRecord(in, record, {type})) return;

    Key key{};
    // A pair cut short ends the loop and is dropped. For a repeated key the first name stays.
    for (std::wstring name; record >> key >> name;) names.emplace(key, name);
}

}  // namespace

bin::istream& operator>>(bin::istream& in, SubRegionKey_t& key) {
    return in >> key.region >> key.subRegion;
}

void RegionNames_t::Read(bin::istream& in) {
    ReadNames(in, RecordType_t::RegionNames, mNames);
}

void SubRegionNames_t::Read(bin::istream& in) {
    ReadNames(in, RecordType_t::SubRegionNames, mNames);
}

}  // namespace tdb
