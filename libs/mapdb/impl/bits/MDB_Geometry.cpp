// The conversions between the map reader's positions and boxes and the geodesy library's.
#include "bits/MDB_Geometry.h"

#include "GEO_Box.h"

void scposn_type::cvt(geo::Position_t const& position) {
    lat = position.Lat().Value();
    lon = position.Lon().Value();
}

scposn_type::operator geo::Position_t() const {
    return geo::Position_t(lat, lon);
}

void MDB_bbox_type_tag::cvt(geo::Box_t const& box) {
    scposn_type ne;
    scposn_type sw;
    ne.cvt(box.NE());
    sw.cvt(box.SW());
    north = ne.lat;
    east = ne.lon;
    south = sw.lat;
    west = sw.lon;
}

MDB_bbox_type_tag::operator geo::Box_t() const {
    return geo::Box_t(scposn_type{north, east}, scposn_type{south, west});
}
