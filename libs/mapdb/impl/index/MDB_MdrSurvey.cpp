// The public land survey of a search index.
#include "index/MDB_MdrSurvey.h"

#include "bits/MDB_Status.h"
#include "impl/index/MDB_MdrRecord.h"

namespace {

using mdb::MdrBitRecord_t;
using mdb::MdrBitsOf;

MDB_mdr_pls_tbl_type const& Level(MDB_mdr_work_area_type const* wa, MDB_mdr_pls_level level) {
    return wa->mdr.values.survey[level];
}

// Record n of a level, its size in bits from the level's descriptor.
int Read(MDB_mdr_work_area_type* wa, MDB_mdr_pls_level level, std::uint32_t n, MdrBitRecord_t* record) {
    MDB_mdr_pls_tbl_type const& l = Level(wa, level);
    // Records are numbered from 1; this test also keeps n - 1 below from wrapping.
    if (n == 0 || n > l.count) return MDB_FAILED;
    // Records follow one another without padding to whole bytes: with 29-bit records, record 3
    // starts at bit 58. The 64-bit product keeps large tables from overflowing.
    std::uint64_t const first = std::uint64_t{n - 1} * l.record_size;
    return record->Read(wa, l.offset, first, l.record_size, first + l.record_size);
}

// Fields in order until one fails.
struct Fields_t {
    // Held by reference, so the record must outlive this object.
    MdrBitRecord_t& record;
    int status = 0;
    template <typename T>
    void operator()(std::uint32_t bits, T& to) {
        std::uint32_t value = 0;
        // After a failure nothing more is taken, and the remaining targets keep the defaults their
        // caller set. Callers can therefore list the fields without checks between them and return
        // status at the end.
        if (status == MDB_DONE) status = record.Take(bits, &value);
        if (status == MDB_DONE) to = static_cast<T>(value);
    }
};

std::int32_t Semicircles(std::uint32_t coordinate) {
    // A 24-bit coordinate moves to the top of 32 bits, which puts its sign bit in place. 0x200000
    // becomes 0x20000000, or 45 degrees where 2^31 stands for 180, and 0xFFFFFF becomes -256.
    return static_cast<std::int32_t>(coordinate << 8);
}

// References to a child level are as wide as that level's record count requires, so the width
// comes from the child's descriptor and not from the parent's.
std::uint32_t ChildBits(MDB_mdr_work_area_type const* wa, MDB_mdr_pls_level level) {
    return MdrBitsOf(Level(wa, level).count);
}

// The children of record n: its first child up to the next record's first child − 1, or to the child level's end.
template <typename Record, typename Get, typename First>
int ChildRange(MDB_mdr_work_area_type* wa, MDB_mdr_pls_level level, MDB_mdr_pls_level child, std::uint32_t n, Get get,
               First firstOf, std::uint32_t* first, std::uint32_t* last) {
    Record record{};
    int status = get(wa, n, &record);
    // Neither output is written when record n can't be read.
    if (status != MDB_DONE) return status;
    *first = firstOf(record);
    // The next record marks the end: first children 5 and 9 give the range 5 to 8. If both are
    // equal, last is first - 1, which means no children. The last record has no successor and runs
    // to the end of the child level.
    if (n < Level(wa, level).count) {
        status = get(wa, n + 1, &record);
        *last = firstOf(record) - 1;
        // last was already written from the record as read, so it counts only when this status is
        // MDB_DONE.
        return status;
    }
    *last = Level(wa, child).count;
    return MDB_DONE;
}

}  // namespace

int MDB_mdr_get_pls_state(MDB_mdr_work_area_type* wa, std::uint32_t n, MDB_mdr_pls_ustate_type* out) {
    *out = {};
    // A label of 0xFFFFFFFF tells callers that there is none; it stays when the level has no label
    // field.
    out->lbl = 0xFFFFFFFF;
    MdrBitRecord_t record;
    if (Read(wa, MDB_PLS_STATES, n, &record) != 0) return MDB_FAILED;
    Fields_t take{record};
    // The label width is kept in bytes, while this reader takes bits.
    if (Level(wa, MDB_PLS_STATES).flags & 1) take(8u * wa->mdr.values.lbl_width, out->lbl);
    take(7, out->code);
    take(MdrBitsOf(wa->mdr.values.tables[MDB_MDR_MAPS].count), out->map_rnum);
    // The width comes from the flags of the objects level, not of the states level: the low four
    // bits plus 1, so 1 to 16 bits. MDB_mdr_get_pls_obj uses the same width.
    take((Level(wa, MDB_PLS_OBJECTS).flags & 0xF) + 1, out->local_id);
    take(ChildBits(wa, MDB_PLS_TOWNSHIPS), out->first_township);
    return take.status;
}

int MDB_mdr_get_pls_township(MDB_mdr_work_area_type* wa, std::uint32_t n, MDB_mdr_pls_utownship_type* out) {
    *out = {};
    MdrBitRecord_t record;
    if (Read(wa, MDB_PLS_TOWNSHIPS, n, &record) != 0) return MDB_FAILED;
    Fields_t take{record};
    take(1, out->one_bit);
    take(2, out->two_bit);
    take(9, out->number);
    // Follows 12 fixed bits and takes as many bits as the range count requires.
    take(ChildBits(wa, MDB_PLS_RANGES), out->first_range);
    return take.status;
}

int MDB_mdr_get_pls_range(MDB_mdr_work_area_type* wa, std::uint32_t n, MDB_mdr_pls_urange_type* out) {
    *out = {};
    MdrBitRecord_t record;
    if (Read(wa, MDB_PLS_RANGES, n, &record) != 0) return MDB_FAILED;
    Fields_t take{record};
    take(1, out->one_bit);
    take(2, out->two_bit);
    // Ranges have this additional bit before the number, which townships lack, so the two layouts
    // can't share a reader as they stand.
    take(1, out->second_one_bit);
    take(9, out->number);
    take(ChildBits(wa, MDB_PLS_SECTIONS), out->first_section);
    return take.status;
}

int MDB_mdr_get_pls_section(MDB_mdr_work_area_type* wa, std::uint32_t n, MDB_mdr_pls_usection_type* out) {
    *out = {};
    MdrBitRecord_t record;
    if (Read(wa, MDB_PLS_SECTIONS, n, &record) != 0) return MDB_FAILED;
    Fields_t take{record};
    take(10, out->number);
    // The first object of the section; MDB_mdr_get_pls_section_range turns it into a span of
    // objects.
    take(ChildBits(wa, MDB_PLS_OBJECTS), out->first_object);
    return take.status;
}

int MDB_mdr_get_pls_obj(MDB_mdr_work_area_type* wa, std::uint32_t n, MDB_mdr_pls_uobj_type* out) {
    *out = {};
    MdrBitRecord_t record;
    if (Read(wa, MDB_PLS_OBJECTS, n, &record) != 0) return MDB_FAILED;
    Fields_t take{record};
    std::uint32_t south = 0, west = 0, north = 0, east = 0;
    take(MdrBitsOf(wa->mdr.values.tables[MDB_MDR_MAPS].count), out->map_rnum);
    // Stored in the order south, west, north, east, while the box below is filled as north, east,
    // south, west. The reads must keep the stored order.
    take(24, south);
    take(24, west);
    take(24, north);
    take(24, east);
    take((Level(wa, MDB_PLS_OBJECTS).flags & 0xF) + 1, out->local_id);
    // The box is filled even after a failed read, with corners not reached left at 0, so check the
    // status before using it.
    out->box = {Semicircles(north), Semicircles(east), Semicircles(south), Semicircles(west)};
    return take.status;
}

// The four range calls differ only in level, reader and child field. Their results chain: a
// township from this range goes into MDB_mdr_get_pls_township_range, and so on down to the
// objects.
int MDB_mdr_get_pls_state_range(MDB_mdr_work_area_type* wa, std::uint32_t n, std::uint32_t* first,
                                std::uint32_t* last) {
    return ChildRange<MDB_mdr_pls_ustate_type>(
        wa, MDB_PLS_STATES, MDB_PLS_TOWNSHIPS, n, MDB_mdr_get_pls_state,
        [](MDB_mdr_pls_ustate_type const& r) { return r.first_township; }, first, last);
}

int MDB_mdr_get_pls_township_range(MDB_mdr_work_area_type* wa, std::uint32_t n, std::uint32_t* first,
                                   std::uint32_t* last) {
    return ChildRange<MDB_mdr_pls_utownship_type>(
        wa, MDB_PLS_TOWNSHIPS, MDB_PLS_RANGES, n, MDB_mdr_get_pls_township,
        [](MDB_mdr_pls_utownship_type const& r) { return r.first_range; }, first, last);
}

int MDB_mdr_get_pls_range_range(MDB_mdr_work_area_type* wa, std::uint32_t n, std::uint32_t* first,
                                std::uint32_t* last) {
    return ChildRange<MDB_mdr_pls_urange_type>(
        wa, MDB_PLS_RANGES, MDB_PLS_SECTIONS, n, MDB_mdr_get_pls_range,
        [](MDB_mdr_pls_urange_type const& r) { return r.first_section; }, first, last);
}

int MDB_mdr_get_pls_section_range(MDB_mdr_work_area_type* wa, std::uint32_t n, std::uint32_t* first,
                                  std::uint32_t* last) {
    return ChildRange<MDB_mdr_pls_usection_type>(
        wa, MDB_PLS_SECTIONS, MDB_PLS_OBJECTS, n, MDB_mdr_get_pls_section,
        [](MDB_mdr_pls_usection_type const& r) { return r.first_object; }, first, last);
}
