// The waypoint records of aviation receivers: they tell the kind of a waypoint, and where it belongs.
#pragma once

#include "GLO_Cast.h"
#include "IOV_D100.h"

namespace iov {

// The part that the aviation records share. Accept copies from the database without regard to the
// type, Type then drops what the class does not allow, and Produce copies back.
struct Place_t {
    void Accept(vdb::WaypointId_t const& key, vdb::Waypoint_t const& waypoint) {
        facility.text = waypoint.facility;
        city.text = waypoint.city;
        state.text = waypoint.state;
        country.text = key.countryCode;
        // An unknown altitude goes as 0, and one beyond 16 bits is clamped: 40000 becomes 32767.
        altitude = glo::clamp_cast<std::int16_t>(waypoint.position.Alt().ValueOr(0));
    }

    void Produce(vdb::WaypointType_t type, vdb::WaypointId_t& key, vdb::Waypoint_t& waypoint) const {
        key.type = type;
        waypoint.facility = facility.text;
        waypoint.city = city.text;
        waypoint.state = state.text;
        key.countryCode = country.text;
        // For other types the altitude field means nothing, so the position keeps what the base
        // has produced.
        if (type == vdb::WaypointType_t::Airport) waypoint.position.Alt(altitude);
    }

    // Only an airport has an altitude, and a user waypoint belongs nowhere.
    void Type(vdb::WaypointType_t type) {
        if (type != vdb::WaypointType_t::Airport) altitude = 0;
        if (type == vdb::WaypointType_t::User) facility.text = city.text = state.text = country.text = {};
    }

    FixedIoString_t facility{gcFacilitySize};
    FixedIoString_t city{gcCitySize};
    FixedIoString_t state{gcRegionCodeSize};
    FixedIoString_t country{gcRegionCodeSize};
    std::int16_t altitude = 0;  // Metres.
};

// Once the whole of a record has been read, its class decides what it keeps. A locked one raises WaypointLocked_t.
template <class Record>
struct Classed_t : Record {
    using Record::Record;

    // The fields are filtered only now because the class may come late: in the D151 layouts it
    // follows the whole place.
    void AcceptFrame(iol::Frame_t const& frame) override {
        Record::AcceptFrame(frame);
        // Asking for the value is also what raises the exception for a locked class, so such a
        // record fails on arrival and not only when it is produced.
        this->mPlace.Type(this->mClass.Value());
    }
};

// Unlike the others, it sends the place of any waypoint.
class D150Base_t : public iol::WithFields_t<D150Base_t, Waypoint_t> {
public:
    using WithFields_t::WithFields_t;

    static void Fields(auto& self, auto& io) {
        auto& place = self.mPlace;
        io(self.mIdent, place.country, self.mClass);
        Position_t::Fields(self.mPosition, io);
        io(place.altitude, place.city, place.state, place.facility, self.mComment);
    }

    // Leaves out the call of Place_t::Type that D151Base_t makes, so even a user waypoint is sent
    // with its facility, city, state, country and altitude.
    void AcceptVdbWaypoint(vdb::WaypointId_t const& key, vdb::Waypoint_t const& waypoint) override {
        Waypoint_t::AcceptVdbWaypoint(key, waypoint);
        mIdent.text = key.name.Str();
        mClass.Value(key.type.Value());
        mPlace.Accept(key, waypoint);
        mComment.text = waypoint.Description();
    }

    void ProduceVdbWaypoint(std::string& name, vdb::WaypointId_t& key, vdb::Waypoint_t& waypoint) const override {
        Waypoint_t::ProduceVdbWaypoint(name, key, waypoint);
        name = Encoded(mIdent.text);
        mPlace.Produce(mClass.Value(), key, waypoint);
        waypoint.Description(mComment.text);
    }

protected:
    Type150_t mClass;
    Place_t mPlace;

private:
    IdentFixedIoString_t mIdent{gcShortIdentSize};
    FixedIoString_t mComment{gcCommentSize};
};

// Extends D101Base_t by the place and the class. Further fields, as in D154 and D155, follow the
// class and are added by an Extended_t around this type.
template <class ClassCode>
class D151Base_t : public iol::WithFields_t<D151Base_t<ClassCode>, D101Base_t> {
public:
    using iol::WithFields_t<D151Base_t, D101Base_t>::WithFields_t;

    static void Fields(auto& self, auto& io) {
        auto& place = self.mPlace;
        D101Base_t::Fields(self, io);
        io(place.facility, place.city, place.state, place.altitude, place.country, self.mSpare, self.mClass);
    }

    void AcceptVdbWaypoint(vdb::WaypointId_t const& key, vdb::Waypoint_t const& waypoint) override {
        D101Base_t::AcceptVdbWaypoint(key, waypoint);
        // Cleared because an earlier packet may have left a value in it.
        mSpare = 0;
        mClass.Value(key.type.Value());
        mPlace.Accept(key, waypoint);
        // Uses the class as it will be sent, not the key's type. Under D151, type 5 has no code
        // and becomes the user class, so its place is dropped too.
        mPlace.Type(mClass.Value());
    }

    void ProduceVdbWaypoint(std::string& name, vdb::WaypointId_t& key, vdb::Waypoint_t& waypoint) const override {
        D101Base_t::ProduceVdbWaypoint(name, key, waypoint);
        mPlace.Produce(mClass.Value(), key, waypoint);
        // Has to follow Produce, which sets the facility. A waypoint without a comment thus shows
        // its facility as the description.
        if (waypoint.Description().empty()) waypoint.Description(waypoint.facility);
    }

protected:
    ClassCode mClass;
    Place_t mPlace;

private:
    std::uint8_t mSpare = 0;
};

using D150Wpt_t = Classed_t<D150Base_t>;
using D151Wpt_t = Classed_t<D151Base_t<Type151_t>>;
using D152Wpt_t = Classed_t<D151Base_t<Type152_t>>;
using D155Wpt_t = WithBlanks_t<Classed_t<Extended_t<D151Base_t<Type152_t>, Smbl102_t, Dspl104_t>>>;

// Classes 5 to 8 can be received but are not sent; for these IsUniquenessGuaranteed returns false,
// and for the others true.
class D154Wpt_t : public Classed_t<Extended_t<D151Base_t<Type154_t>, Smbl102_t>> {
public:
    using Classed_t::Classed_t;

    // The names of runways and the like repeat from one airport to the next.
    bool IsUniquenessGuaranteed() const override { return !gcType154.receivedOnly.contains(mClass.Code()); }
};

}  // namespace iov
