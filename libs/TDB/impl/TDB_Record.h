// The records of a TDB file.
#pragma once

#include <algorithm>
#include <initializer_list>

#include "BIN_Record.h"
#include "GLO_Exception.h"

namespace tdb {

enum class RecordType_t {
    EndOfFile = -1,
    Product = 'P',
    CompositeRegion = 'B',
    LeafRegion = 'L',
    PlainCopyrights = 'C',
    FlaggedCopyrights = 'D',
    RegionNames = 'R',
    SubRegionNames = 'S',
    Signature = 'T',
};

// A stream that has failed is at its end too.
inline RecordType_t NextRecordType(bin::istream& in) {
    return RecordType_t{in.peek()};
}

inline bool HasMore(bin::istream& body) {
    return body.peek() >= 0;
}

// Reads the next record, which must be of one of these types. False, and a failed stream, when it is cut short.
inline bool ReadRecord(bin::istream& in, bin::oldrecord_t& record, std::initializer_list<RecordType_t> types,
                       glo::Origin_t origin = {}) {
    if (std::ranges::count(types, NextRecordType(in)) == 0) throw glo::Exception_t({}, origin);
    return !(in >> record).fail();
}

}  // namespace tdb
