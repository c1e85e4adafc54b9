// The waypoint records of newer receivers: texts of any length and case, and the map feature that a waypoint stands
// for.
#pragma once

#include "GLO_Cast.h"
#include "IOA_Time.h"
#include "IOV_Codes.h"
#include "IOV_Waypoint.h"
#include "IOV_WaypointKinds.h"

namespace iov {

// A byte that is always written the same. A received one must agree with it in the bits of the mask.
void Mark(auto& io, std::uint8_t mark, std::uint8_t mask = 0xff) {
    // Reading overwrites this copy, and the check compares it with the mark. A mask of 0 lets any
    // byte pass, as 0 equals 0.
    std::uint8_t byte = mark;
    io.Checked(byte, [=](std::uint8_t received) { return (received & mask) == (mark & mask); });
}

// A reference into a map. By default it refers to nothing.
struct Subclass_t {
    static constexpr int mcCodeBits = 11;

    // The low byte holds all of the code, so this form suits only codes up to 255. D108Wpt_t sees
    // to that before it fills the record.
    static void CodeAsTwoBytes(auto& self, auto& io) {
        auto low = static_cast<std::uint8_t>(self.code);
        io(low, self.codeHigh);
        // Writing passes a const record, so the code is stored back only on reading.
        if constexpr (iol::Reads<decltype(io)>) self.code = low;
    }

    // The low 11 bits hold the code and the upper 5 the high part. Code 41 with high part 2 gives
    // 41 + 2 * 2048 = 4137; on reading, 4137 & 2047 is 41 again and 4137 >> 11 is 2.
    static void CodeAsOneWord(auto& self, auto& io) {
        auto word = static_cast<std::uint16_t>(self.code | self.codeHigh << mcCodeBits);
        io(word);
        if constexpr (iol::Reads<decltype(io)>) {
            self.code = word & ((1 << mcCodeBits) - 1);
            self.codeHigh = static_cast<std::uint8_t>(word >> mcCodeBits);
        }
    }

    std::uint16_t code = 0;
    std::uint8_t codeHigh = 0;
    std::uint32_t index = 0;
    std::uint32_t id = vdb::gcUnknownFeatureId;
    vdb::ExtFeatureId_t extId;
};

// Holds the fields that these layouts share and their exchange with the database. The class code
// and the display and color field vary and come in as parameters. The derived records define the
// order on the wire and put it together from Middle and Texts, with their own fields before,
// between or after.
template <class ClassCode, class DsplColor>
class D108Base_t : public Waypoint_t {
public:
    using Waypoint_t::Waypoint_t;

    void AcceptVdbWaypoint(vdb::WaypointId_t const& key, vdb::Waypoint_t const& waypoint) override {
        Waypoint_t::AcceptVdbWaypoint(key, waypoint);
        // A type without a code becomes the fallback class here. EnforceConstraints reads the
        // class back, so the constraints follow what is sent and not what the key says.
        mClass.Value(key.type.Value());
        mDsplColor.Color(waypoint.color);
        mDsplColor.DisplayMode(waypoint.displayMode);
        mSymbol.Value(waypoint.symbol);
        // The order is that of the members of Subclass_t: code, high part, index, id and extended
        // id. The key's first feature id becomes the index and its second the id.
        mSubclass = {key.featureCode, waypoint.featureCodeHigh, key.firstFeatureId, key.secondFeatureId,
                     key.extFeatureId};
        mAltitude.Value(waypoint.position.Alt());
        mDepth.Value(waypoint.depth);
        mProximity.Value(waypoint.proximity);
        mState.text = waypoint.state;
        mCountry.text = key.countryCode;
        // The limit counts bytes after encoding, so it is left to Encoded. The texts below are cut
        // by characters with substr, which accepts an empty text as well.
        mIdent = Encoded(key.name.Str(), mcLongestText);
        mComment = waypoint.Description().substr(0, mcLongestText);
        mFacility = waypoint.facility.substr(0, gcFacilitySize);
        mCity = waypoint.city.substr(0, gcCitySize);
        mAddress = waypoint.address.substr(0, mcLongestText);
        mCrossRoad = waypoint.crossRoad.substr(0, mcLongestText);
        // Comes last, since it clears fields that the lines above have just filled.
        EnforceConstraints();
    }

    void ProduceVdbWaypoint(std::string& name, vdb::WaypointId_t& key, vdb::Waypoint_t& waypoint) const override {
        // The base replaces the position and the rest, so the altitude and the other attributes
        // can be set only after it.
        Waypoint_t::ProduceVdbWaypoint(name, key, waypoint);
        key.type = mClass.Value();
        waypoint.color = mDsplColor.Color();
        waypoint.displayMode = mDsplColor.DisplayMode();
        waypoint.symbol = mSymbol.Value();
        key.featureCode = mSubclass.code;
        waypoint.featureCodeHigh = mSubclass.codeHigh;
        key.firstFeatureId = mSubclass.index;
        key.secondFeatureId = mSubclass.id;
        key.extFeatureId = mSubclass.extId;
        waypoint.position.Alt(mAltitude.Value());
        waypoint.depth = mDepth.Value();
        waypoint.proximity = mProximity.Value();
        waypoint.state = mState.text;
        key.countryCode = mCountry.text;
        // The identifier is kept in the system encoding, so it passes out without a conversion
        // that could fail on invalid text.
        name = mIdent;
        waypoint.Description(mComment);
        waypoint.facility = mFacility;
        waypoint.city = mCity;
        waypoint.address = mAddress;
        waypoint.crossRoad = mCrossRoad;
    }

protected:
    // From after the feature code to the country.
    static void Middle(auto& self, auto& io) {
        // Split from Texts because the later layouts insert fields between the two: D109 the time
        // span, and D110 also the temperature, the time and the categories.
        io(self.mSubclass.index, self.mSubclass.id, self.mSubclass.extId);
        Position_t::Fields(self.mPosition, io);
        io(self.mAltitude, self.mDepth, self.mProximity, self.mState, self.mCountry);
    }

    static void Texts(auto& self, auto& io) {
        io(self.mIdent, self.mComment, self.mFacility, self.mCity, self.mAddress, self.mCrossRoad);
    }

    // Drops what a waypoint of its class must not have.
    void EnforceConstraints() {
        using Type_t = vdb::WaypointType_t::Type_t;
        // A user waypoint, for example, keeps its comment but loses its address and cross road,
        // while a map address keeps the address and loses the comment.
        Type_t const type = mClass.Value();
        if (!IsMapKind(type)) mSubclass = Subclass_t();
        if (type != Type_t::User) mComment.clear();
        if (!IsAviationKind(type)) mFacility.clear();
        if (!IsAviationKind(type)) mCity.clear();
        if (type != Type_t::MapAddress) mAddress.clear();
        if (type != Type_t::MapIntersection) mCrossRoad.clear();
    }

    ClassCode mClass;
    DsplColor mDsplColor;
    Smbl102_t mSymbol;
    Subclass_t mSubclass;

private:
    static constexpr std::size_t mcLongestText = 50;  // Bytes of the identifier, characters of the others.

    OptionalFloat_t mAltitude;
    OptionalFloat_t mDepth;
    OptionalFloat_t mProximity;
    FixedIoString_t mState{gcRegionCodeSize};
    FixedIoString_t mCountry{gcRegionCodeSize};
    std::string mIdent;
    std::wstring mComment;
    std::wstring mFacility;
    std::wstring mCity;
    std::wstring mAddress;
    std::wstring mCrossRoad;
};

// Color and display mode travel as two bytes here; the later layouts pass the combined field as a
// whole.
class D108Wpt_t : public iol::WithFields_t<D108Wpt_t, D108Base_t<Type108_t, DsplColor_t<Color108_t, Dspl103_t>>> {
public:
    using WithFields_t::WithFields_t;

    static void Fields(auto& self, auto& io) {
        io(self.mClass, self.mDsplColor.color, self.mDsplColor.display);
        // The mask of 0 takes any attribute on reading, while 0x60 is what gets sent.
        Mark(io, mcAttribute, 0);
        io(self.mSymbol);
        Subclass_t::CodeAsTwoBytes(self.mSubclass, io);
        Middle(self, io);
        Texts(self, io);
    }

    // A feature whose code does not fit goes as the user's own waypoint.
    void AcceptVdbWaypoint(vdb::WaypointId_t const& key, vdb::Waypoint_t const& waypoint) override {
        // Feature code 255 still fits and goes on unchanged; 256 does not.
        if (std::in_range<std::uint8_t>(key.featureCode)) return D108Base_t::AcceptVdbWaypoint(key, waypoint);
        // Calls itself with the key and the waypoint both converted, so that they agree.
        // UserWaypointId must yield a feature code that fits a byte, or the calls would not end.
        AcceptVdbWaypoint(vdb::WaypointId_t::UserWaypointId(key), vdb::Waypoint_t::UserWaypoint(waypoint));
    }

private:
    static constexpr std::uint8_t mcAttribute = 0x60;
};

// The time span is sent, but not taken back.
template <class ClassCode, class DsplColor>
class D109Base_t : public D108Base_t<ClassCode, DsplColor> {
    using Base_t = D108Base_t<ClassCode, DsplColor>;

public:
    using Base_t::Base_t;

    void AcceptVdbWaypoint(vdb::WaypointId_t const& key, vdb::Waypoint_t const& waypoint) override {
        Base_t::AcceptVdbWaypoint(key, waypoint);
        // Rounded to whole seconds first, then clamped to what 32 bits can hold, so a span out of
        // range goes as the nearest limit.
        mTimeSpan = glo::clamp_cast<std::uint32_t>(glo::Round(waypoint.timeSpan.Seconds()));
    }

protected:
    // The part that D109 and D110 have in common. The attribute byte differs between them and is
    // therefore handed in with the mask for checking it.
    static void UpToTimeSpan(auto& self, auto& io, std::uint8_t attribute, std::uint8_t attributeMask) {
        Mark(io, mcDataType);
        io(self.mClass, self.mDsplColor);
        Mark(io, attribute, attributeMask);
        io(self.mSymbol);
        Subclass_t::CodeAsOneWord(self.mSubclass, io);
        Base_t::Middle(self, io);
        io(self.mTimeSpan);
    }

private:
    static constexpr std::uint8_t mcDataType = 1;

    // Stays at the mark for an unknown span until a waypoint or a packet fills it.
    std::uint32_t mTimeSpan = gcUnknownSeconds;
};

// For the receivers whose feature id is the key's last one, not its second.
template <class Record>
struct WithLastFeatureId_t : Record {
    using Record::Record;

    void AcceptVdbWaypoint(vdb::WaypointId_t const& key, vdb::Waypoint_t const& waypoint) override {
        Record::AcceptVdbWaypoint(key, waypoint);
        // Runs after the base has filled the subclass. If the key has no last feature id, the
        // second one that the base put there stays.
        if (key.lastFeatureId != vdb::gcUnknownFeatureId) this->mSubclass.id = key.lastFeatureId;
    }

    void ProduceVdbWaypoint(std::string& name, vdb::WaypointId_t& key, vdb::Waypoint_t& waypoint) const override {
        Record::ProduceVdbWaypoint(name, key, waypoint);
        // The base has stored the received id as the second one. It moves to the last, and the
        // second is left unknown, so that the id does not appear in both places.
        key.lastFeatureId = std::exchange(key.secondFeatureId, vdb::gcUnknownFeatureId);
    }
};

class D109Wpt_t : public iol::WithFields_t<D109Wpt_t, D109Base_t<Type108_t, DsplColor109_t>> {
public:
    using WithFields_t::WithFields_t;

    static void Fields(auto& self, auto& io) {
        UpToTimeSpan(self, io, mcAttribute, mcAttributeMask);
        Texts(self, io);
    }

private:
    static constexpr std::uint8_t mcAttribute = 0x70;
    // Only the upper four bits count: 0x7a is accepted as 0x70, but 0x80 is refused.
    static constexpr std::uint8_t mcAttributeMask = 0xf0;
};

using D109BWpt_t = WithLastFeatureId_t<D109Wpt_t>;

// Adds the temperature, the time and the categories between the time span and the texts. Its class
// table also knows one class more than that of D108 and D109.
class D110Wpt_t : public iol::WithFields_t<D110Wpt_t, WithLastFeatureId_t<D109Base_t<Type110_t, DsplColor110_t>>> {
public:
    using WithFields_t::WithFields_t;

    static void Fields(auto& self, auto& io) {
        UpToTimeSpan(self, io, mcAttribute, mcAttributeMask);
        io(self.mTemperature, self.mTime, self.mCategories);
        Texts(self, io);
    }

    void AcceptVdbWaypoint(vdb::WaypointId_t const& key, vdb::Waypoint_t const& waypoint) override {
        WithLastFeatureId_t::AcceptVdbWaypoint(key, waypoint);
        // The base enforced the constraints before the last feature id was set, so without this
        // second run a waypoint that is no map feature would still carry that id.
        EnforceConstraints();  // Here the last feature id is subject to them too.
        mTemperature.Value(waypoint.temperature);
        // A waypoint without a time goes out with the mark for unknown seconds.
        mTime = GpsSeconds(waypoint.time).ValueOr(gcUnknownSeconds);
        // The set of categories travels as a mask of 16 bits; the reverse assignment in
        // ProduceVdbWaypoint rebuilds the set from it.
        mCategories = static_cast<std::uint16_t>(waypoint.categories.to_ulong());
    }

    void ProduceVdbWaypoint(std::string& name, vdb::WaypointId_t& key, vdb::Waypoint_t& waypoint) const override {
        WithLastFeatureId_t::ProduceVdbWaypoint(name, key, waypoint);
        waypoint.temperature = mTemperature.Value();
        waypoint.time = ioa::Time_t(mTime);
        waypoint.categories = mCategories;
    }

private:
    static constexpr std::uint8_t mcAttribute = 0x80;
    static constexpr std::uint8_t mcAttributeMask = 0xff;

    OptionalFloat_t mTemperature;
    std::uint32_t mTime = gcUnknownSeconds;
    std::uint16_t mCategories = 0;
};

}  // namespace iov
