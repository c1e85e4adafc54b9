/*
 * Defines the track points and track headers and picks one by its data type number. The point
 * formats share D300Base_t, which handles position and time and leaves the rest to a list of small
 * field types, each with its own Accept and Produce. The headers give a track its name and, in
 * some formats, its colour and display flag. A position that is not valid ends in one of two
 * exceptions, depending on the format.
 */
#include "IOV_Track.h"

#include <tuple>

#include "IOA_Time.h"
#include "IOV_Codes.h"
#include "IOV_Exception.h"
#include "IOV_Position.h"
#include "IOV_Protocols.h"
#include "IOV_Transfer.h"

namespace iov {
namespace {

// What a point may have after its position and time.

struct Altitude_t : OptionalFloat_t {
    void Accept(vdb::Trackpoint_t const& point, bool) { Value(point.position.Alt()); }
    // The altitude is part of the position, so this must run after the position itself has been
    // assigned.
    void Produce(vdb::Trackpoint_t& point, bool&) const { point.position.Alt(Value()); }
};

// The member pointer chooses which value of the point is copied, so one template serves depth and
// temperature alike. An unknown value stays unknown both ways.
template <auto Member>
struct Measure_t : OptionalFloat_t {
    void Accept(vdb::Trackpoint_t const& point, bool) { Value(point.*Member); }
    void Produce(vdb::Trackpoint_t& point, bool&) const { point.*Member = Value(); }
};

using Depth_t = Measure_t<&vdb::Trackpoint_t::depth>;
using Temperature_t = Measure_t<&vdb::Trackpoint_t::temperature>;

struct NewSegment_t : Number_t<std::uint8_t{0}> {
    void Accept(vdb::Trackpoint_t const&, bool isNewSegment) { number = isNewSegment; }
    void Produce(vdb::Trackpoint_t&, bool& isNewSegment) const { isNewSegment = number != 0; }
};

// Keeps a place in the record for a value that the database has no use for. Accept leaves the
// number as it is, and Produce ignores whatever arrived.
template <auto Start>
struct Unused_t : Number_t<Start> {
    void Accept(vdb::Trackpoint_t const&, bool) {}
    void Produce(vdb::Trackpoint_t&, bool&) const {}
};

template <std::uint8_t Start>
using UnusedByte_t = Unused_t<Start>;

// Tells what a position that is not valid stands for: bad data that ends the transfer of the
// track, or a point recorded without a fix, which Collect drops.
enum class OffTheEarth_t { IsInvalid, MeansNoFix };

// More lists the fields that follow position and time, in the order in which they are handed to
// io. A new format needs only a new list: Altitude_t, Depth_t, NewSegment_t makes the D301 point.
template <OffTheEarth_t OffTheEarth, class... More>
class D300Base_t : public iol::WithFields_t<D300Base_t<OffTheEarth, More...>, TrackPoint_t> {
public:
    static void Fields(auto& self, auto& io) {
        Position_t::Fields(self.mPosition, io);
        io(self.mTime);
        std::apply(io, self.mMore);
    }

    void AcceptVdbTrackPoint(vdb::Trackpoint_t const& point, bool isNewSegment) override {
        mPosition = Position_t(point.position);
        // An unknown time, or one before the epoch, is sent as 0.
        mTime = GpsSeconds(point.time).ValueOr(0);
        std::apply([&](auto&... fields) { (fields.Accept(point, isNewSegment), ...); }, mMore);
    }

    void ProduceVdbTrackPoint(vdb::Trackpoint_t& point, bool& isNewSegment) const override {
        // Both results are reset first, since a format without NewSegment_t or Depth_t never sets
        // them.
        point = {};
        isNewSegment = false;
        if (!mPosition.IsValid()) {
            if (OffTheEarth == OffTheEarth_t::MeansNoFix) throw TrackPositionUnknown_t(isNewSegment);
            throw InvalidUserData_t(InvalidUserData_t::DataType_t::Track);
        }
        point.position = mPosition;
        point.time = ioa::Time_t(mTime);
        // The fields write into the point one after another, from left to right. The position is
        // assigned above because doing so later would overwrite the altitude.
        std::apply([&](auto const&... fields) { (fields.Produce(point, isNewSegment), ...); }, mMore);
    }

private:
    Position_t mPosition;
    std::uint32_t mTime = 0;
    std::tuple<More...> mMore;
};

using D300TrkPt_t = D300Base_t<OffTheEarth_t::IsInvalid, NewSegment_t>;
using D301TrkPt_t = D300Base_t<OffTheEarth_t::IsInvalid, Altitude_t, Depth_t, NewSegment_t>;
using D302TrkPt_t = D300Base_t<OffTheEarth_t::IsInvalid, Altitude_t, Depth_t, Temperature_t, NewSegment_t>;
using D303TrkPt_t = D300Base_t<OffTheEarth_t::MeansNoFix, Altitude_t, UnusedByte_t<0>>;
using D304TrkPt_t = D300Base_t<OffTheEarth_t::MeansNoFix, Altitude_t, Unused_t<gcUnknownFloat>, UnusedByte_t<0>,
                               UnusedByte_t<255>, UnusedByte_t<0>>;

// One header for two formats that differ only in the colour code and its starting value.
// AcceptVdbTrack replaces that value with the track's own colour.
template <class ColorCode, std::uint8_t StartColor>
class NamedHeader_t : public iol::WithFields_t<NamedHeader_t<ColorCode, StartColor>, TrackHeader_t> {
public:
    static void Fields(auto& self, auto& io) { io(self.mDisplay, self.mColor, self.mIdent); }

    void AcceptVdbTrack(vdb::TrackId_t const& key, vdb::Track_t const& track) override {
        mDisplay = track.display;
        mColor.Value(track.color);
        mIdent = Encoded(key.name.Str());
    }

    void ProduceVdbTrack(std::string& name, vdb::TrackId_t& key, vdb::Track_t& track) const override {
        // The base empties all three results, so it must run before they are filled.
        TrackHeader_t::ProduceVdbTrack(name, key, track);
        track.display = mDisplay != 0;
        track.color = mColor.Value();
        // A track without an ident gets the localized default. The key is left without a name,
        // which the collector sets later from this string.
        name = mIdent.empty() ? TrackHeader_t::DefaultTrackName() : mIdent;
    }

private:
    std::uint8_t mDisplay = 0;
    ColorCode mColor{StartColor};
    std::string mIdent;
};

using D310TrkHdr_t = NamedHeader_t<Color108_t, 255>;
using D312TrkHdr_t = NamedHeader_t<Color110_t, 0>;

// Every track is sent with the index 0.
class D311TrkHdr_t : public iol::WithFields_t<D311TrkHdr_t, TrackHeader_t> {
public:
    static void Fields(auto& self, auto& io) { io(self.mIndex); }

    void ProduceVdbTrack(std::string& name, vdb::TrackId_t& key, vdb::Track_t& track) const override {
        TrackHeader_t::ProduceVdbTrack(name, key, track);
        // The index is the only thing in this header that can tell tracks apart, so 7 gives the
        // name "7".
        name = std::to_string(mIndex);
    }

private:
    std::uint16_t mIndex = 0;
};

}  // namespace

std::string const& TrackHeader_t::DefaultTrackName() {
    // Looked up and encoded on the first call and kept from then on, so the reference stays valid.
    static std::string const name = Encoded(win::Localized(TextId(L"Track")));
    return name;
}

// The common start for the headers: clears what an earlier track left in the caller's variables.
// An override calls it before setting its own values.
void TrackHeader_t::ProduceVdbTrack(std::string& name, vdb::TrackId_t& key, vdb::Track_t& track) const {
    name.clear();
    key = {};
    track = {};
}

glo::AutoPtr<TrackPoint_t> MakeTrackPoint(ioa::Protocol_t dataType) {
    switch (DataTypeNumber(dataType)) {
        case 300: return std::make_unique<D300TrkPt_t>();
        case 301: return std::make_unique<D301TrkPt_t>();
        case 302: return std::make_unique<D302TrkPt_t>();
        case 303: return std::make_unique<D303TrkPt_t>();
        case 304: return std::make_unique<D304TrkPt_t>();
        default: throw ioa::DataTypeNotFound_t();
    }
}

glo::AutoPtr<TrackHeader_t> MakeTrackHeader(ioa::Protocol_t dataType) {
    // An entry with another tag than 'D' throws before the switch, and an unlisted number throws
    // in it.
    switch (DataTypeNumber(dataType)) {
        case 310: return std::make_unique<D310TrkHdr_t>();
        case 311: return std::make_unique<D311TrkHdr_t>();
        case 312: return std::make_unique<D312TrkHdr_t>();
        default: throw ioa::DataTypeNotFound_t();
    }
}

}  // namespace iov
