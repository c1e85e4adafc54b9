// The features that a map hands out: each is the reader's record with what its extended form carries. Copies
// duplicate the shapes.
#pragma once

#include <cstdint>
#include <string>

#include "GEO_Position.h"
#include "features/MDB_Extended.h"
#include "features/MDB_Feature.h"
#include "features/MDB_Points.h"

namespace mpl {

struct Point_t {
    MDB_upnt_type point;
    MDB_aux_info_type aux;
};

struct Line_t {
    MDB_uline_type line;
    MDB_aux_info_type aux;
};

struct Area_t {
    mdb_ual_type_tag area;
    MDB_aux_info_type aux;

    mdb_ual_type_tag const& Main() const { return area; }
    void Main(mdb_ual_type_tag const& record) { area = record; }
    MDB_aux_info_type const& Aux() const { return aux; }
    void Aux(MDB_aux_info_type const& record) { aux = record; }
    bool Contains(geo::Position_t const& position) const;  // By the reader's point-in-polygon test of its shape.
};

// A text entity of the map's text table, all its pieces joined, in the map's code page.
class TextEntity_t {
public:
    std::string text;

    std::uint8_t Type() const { return mKind; }
    void Type(std::uint8_t kind);  // 0 to 4; MdbException_t with status 1 above, for it comes from the file.

private:
    std::uint8_t mKind = 0;
};

// Where the services of one highway exit stand: the next record and the one past the last.
struct ServiceSearch_t {
    std::uint32_t current = 0;
    std::uint32_t end = 0;
};

}  // namespace mpl
