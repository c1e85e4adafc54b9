/*
 * Keeps the signature record's raw bytes unchecked; a record cut short leaves none.
 */
#include "TDB_Signature.h"

#include "TDB_Record.h"

namespace tdb {

void Signature_t::Read(bin::istream& in) {
    if (in.fail()) return;
    mBytes.clear();
    bin::oldrecord_t record;
    if (ReadRecord(in, record, {RecordType_t::Signature})) mBytes = record.bytes();
}

}  // namespace tdb
