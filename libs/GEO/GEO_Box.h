#pragma once

#include "GEO_Position.h"

namespace geo {

class Circle_t;
class Line_t;
class Polyline_t;

// A latitude-longitude rectangle. Its longitudes are the eastward arc from West() to East(), so a box may
// cross the 180° meridian: 170°E to 170°W is 20° wide. West() == East() is one meridian, never the globe; that is
// gcMinLon to gcMaxLon. It has a range of altitudes when both Top() and Bottom() are known.
class Box_t {
public:
    Box_t() = default;  // Empty.

    // Edges and corners are taken as given; Minimize() puts them in order.
    Box_t(Position_t const& ne, Position_t const& sw) : mIsEmpty(false), mNE(ne), mSW(sw) {}
    Box_t(Semicircle_t north, Semicircle_t south, Semicircle_t east, Semicircle_t west, Altitude_t const& top = {},
          Altitude_t const& bottom = {})
        : Box_t({north, east, top}, {south, west, bottom}) {}

    explicit Box_t(Line_t const& line);          // Around its ends; the great circle may bulge out.
    explicit Box_t(Polyline_t const& polyline);  // The union of its lines' boxes, first to last.
    explicit Box_t(Circle_t const& circle);      // A square in semicircles: it does not widen towards the poles.

    bool IsEmpty() const { return mIsEmpty; }

    // An empty box has none of these and raises OutOfRange_t.
    Position_t const& NE() const { return Checked(mNE); }
    Position_t const& SW() const { return Checked(mSW); }
    Semicircle_t North() const { return NE().Lat(); }
    Semicircle_t South() const { return SW().Lat(); }
    Semicircle_t East() const { return NE().Lon(); }
    Semicircle_t West() const { return SW().Lon(); }
    Altitude_t const& Top() const { return NE().Alt(); }
    Altitude_t const& Bottom() const { return SW().Alt(); }
    Semidiff_t Width() const { return East() - West(); }
    Altitude_t Depth() const { return Top() - Bottom(); }
    Posdiff_t Size() const { return NE() - SW(); }
    Position_t Center() const { return Size() / 2 + SW(); }

    // Edges count; altitude does not. All are false for an empty box.
    bool LonSpans(Semicircle_t lon) const { return !mIsEmpty && lon - West() <= Width(); }
    bool Contains(Semicircle_t lat, Semicircle_t lon) const {
        return LonSpans(lon) && South() <= lat && lat <= North();
    }
    bool Contains(Position_t const& position) const { return Contains(position.Lat(), position.Lon()); }
    bool LonOverlaps(Box_t const& other) const;
    bool Overlaps(Box_t const& other) const;

    // Puts north above south and top above bottom, takes the shorter way round, and drops a lone altitude.
    void Minimize();

    // Sets the corners around a centre, as far as the poles and once around. An empty box stays empty.
    void InitBox(Position_t const& center, Semidiff_t halfWidth, Semidiff_t halfHeight);

    Box_t& operator|=(Box_t const& other);
    bool operator==(Box_t const&) const = default;

private:
    [[noreturn]] static void RefuseEmpty();

    Position_t const& Checked(Position_t const& corner) const {
        if (mIsEmpty) RefuseEmpty();
        return corner;
    }

    bool mIsEmpty = true;
    Position_t mNE;
    Position_t mSW;
};

// The box around both. Boxes that lie apart are joined across the narrower gap, or, when the gaps are equal,
// eastward from b to a. So the union of many depends on their order.
Box_t operator|(Box_t const& a, Box_t const& b);

// What they have in common; ranges of altitudes that only touch have nothing. Where they meet at both ends, in two
// pieces, the result has the longitudes of a.
Box_t operator&(Box_t const& a, Box_t const& b);

// A read that fails within the corners still changes the box.
doc::Output_t& operator<<(doc::Output_t& out, Box_t const& box);
doc::Input_t& operator>>(doc::Input_t& in, Box_t& box);

}  // namespace geo
