// The waypoint records of older receivers. Most are an earlier one with a field or two after it.
#pragma once

#include <tuple>

#include "IOV_Codes.h"
#include "IOV_Waypoint.h"

namespace iov {

// These receivers have no mark for "unknown": it goes out as 0, and comes back as a known 0.
struct Proximity_t : Number_t<0.0F> {
    using Value_t = glo::Optional_t<double>;

    // The result holds a number in every case, so a proximity sent as unknown returns as 0 metres.
    Value_t Value() const { return number; }
    void Value(Value_t const& metres) { number = static_cast<float>(metres.ValueOr(0)); }
};

// A record followed by further fields. Each carries that attribute of the waypoint which has the type of its value.
template <class Base, class... More>
class Extended_t : public iol::WithFields_t<Extended_t<Base, More...>, Base> {
public:
    using iol::WithFields_t<Extended_t, Base>::WithFields_t;

    // The base's fields come first, then those of this layer in the order of More. D104Wpt_t thus
    // lays out the D100 fields, the proximity, the symbol and the display mode, each of the last
    // three from its own layer.
    static void Fields(auto& self, auto& io) {
        // Without the cast, a base that is itself an Extended_t would find the mMore of this layer
        // instead of its own.
        Base::Fields(static_cast<BaseOf_t<decltype(io)>&>(self), io);
        std::apply(io, self.mMore);
    }

    // Each further field is matched to its attribute by type. For D103Wpt_t, Smbl103_t takes the
    // symbol and Dspl103_t the display mode. As std::get by type demands, the types in More must
    // differ, and so must those of the four attributes.
    void AcceptVdbWaypoint(vdb::WaypointId_t const& key, vdb::Waypoint_t const& waypoint) override {
        Base::AcceptVdbWaypoint(key, waypoint);
        (std::get<More>(mMore).Value(std::get<typename More::Value_t const&>(Attributes(waypoint))), ...);
    }

    void ProduceVdbWaypoint(std::string& name, vdb::WaypointId_t& key, vdb::Waypoint_t& waypoint) const override {
        Base::ProduceVdbWaypoint(name, key, waypoint);
        ((std::get<typename More::Value_t&>(Attributes(waypoint)) = std::get<More>(mMore).Value()), ...);
    }

private:
    template <class Io>
    using BaseOf_t = std::conditional_t<iol::Reads<Io>, Base, Base const>;  // Its mMore is hidden by ours.

    // A const waypoint gives const references and a mutable one plain references, which is why the
    // two callers ask for different types.
    static auto Attributes(auto& waypoint) {
        return std::tie(waypoint.proximity, waypoint.symbol, waypoint.displayMode, waypoint.color);
    }

    std::tuple<More...> mMore;
};

enum class Blanks_t { Removed, Allowed };  // In an identifier.

// The blanks rule is applied on both ways into the record, from the database and from a packet, so
// the identifier obeys it whenever the record is written or turned into database values.
class D100Wpt_t : public iol::WithFields_t<D100Wpt_t, Waypoint_t> {
public:
    explicit D100Wpt_t(ioa::Protocol_t protocol, Blanks_t blanks = Blanks_t::Removed)
        : WithFields_t(protocol), mBlanks(blanks) {}

    static void Fields(auto& self, auto& io) {
        io(self.mIdent);
        // Writing works on a const record, for which this call would not compile, hence the test
        // at compile time.
        if constexpr (iol::Reads<decltype(io)>) self.ApplyBlanksRule();
        Position_t::Fields(self.mPosition, io);
        io(self.mReserved, self.mComment);
    }

    void AcceptVdbWaypoint(vdb::WaypointId_t const& key, vdb::Waypoint_t const& waypoint) override;
    void ProduceVdbWaypoint(std::string& name, vdb::WaypointId_t& key, vdb::Waypoint_t& waypoint) const override;

private:
    void ApplyBlanksRule();

    Blanks_t mBlanks;
    IdentFixedIoString_t mIdent{gcShortIdentSize};
    std::uint32_t mReserved = 0;
    FixedIoString_t mComment{gcCommentSize};
};

template <class Record>
struct WithBlanks_t : Record {
    // Reaches D100Wpt_t through the inherited constructors, so each layer between has to pass on
    // the constructors of its base.
    explicit WithBlanks_t(ioa::Protocol_t protocol) : Record(protocol, Blanks_t::Allowed) {}
};

using D101Base_t = Extended_t<D100Wpt_t, Proximity_t>;
using D101Wpt_t = Extended_t<D101Base_t, Smbl101_t>;
using D102Wpt_t = Extended_t<D101Base_t, Smbl102_t>;
using D103Wpt_t = Extended_t<D100Wpt_t, Smbl103_t, Dspl103_t>;
using D104Wpt_t = WithBlanks_t<Extended_t<D102Wpt_t, Dspl104_t>>;
using D107Wpt_t = Extended_t<D103Wpt_t, Proximity_t, Color107_t>;
using D400Prx_t = D101Base_t;
using D403Prx_t = Extended_t<D103Wpt_t, Proximity_t>;

// Unlike D100Wpt_t it starts with the position, has a symbol, and carries neither a comment nor a
// rule for blanks.
class D105Wpt_t : public iol::WithFields_t<D105Wpt_t, Waypoint_t> {
public:
    using WithFields_t::WithFields_t;

    static void Fields(auto& self, auto& io) {
        Position_t::Fields(self.mPosition, io);
        io(self.mSymbol, self.mIdent);
    }

    void AcceptVdbWaypoint(vdb::WaypointId_t const& key, vdb::Waypoint_t const& waypoint) override;
    void ProduceVdbWaypoint(std::string& name, vdb::WaypointId_t& key, vdb::Waypoint_t& waypoint) const override;

private:
    Smbl102_t mSymbol;
    IdentVariableIoString_t mIdent{gcLongIdentSize};
};

// Every map waypoint is sent with one class that is never received. The subclass and the link's name are only carried.
class D106Wpt_t : public iol::WithFields_t<D106Wpt_t, D105Wpt_t> {
public:
    using WithFields_t::WithFields_t;

    // The class and link fields go before the D105 part and the link's name after it, so this
    // layout cannot be built with Extended_t.
    static void Fields(auto& self, auto& io) {
        io.Checked(self.mClass, IsClass);
        // The link type sits between the two subclasses and is checked where it is read; an
        // unknown one would leave ProduceVdbPath without a row.
        io(self.mSubclass1, self.mSubclass2).Checked(self.mLinkType, IsLinkType)(self.mSubclass3, self.mSubclass4);
        D105Wpt_t::Fields(self, io);
        io(self.mLinkIdent);
    }

    void AcceptVdbWaypoint(vdb::WaypointId_t const& key, vdb::Waypoint_t const& waypoint) override;
    void ProduceVdbWaypoint(std::string& name, vdb::WaypointId_t& key, vdb::Waypoint_t& waypoint) const override;
    void ProduceVdbPath(vdb::Path_t& path) const override;

private:
    static constexpr std::uint8_t mcUserClass = 0;
    // Must stay out of cClasses as long as it is not to be accepted from a receiver.
    static constexpr std::uint8_t mcSentMapClass = 255;
    static constexpr std::uint8_t mcDirectLink = 255;

    static bool IsClass(std::uint8_t code);
    static bool IsLinkType(std::uint8_t code);

    std::uint8_t mClass = mcUserClass;
    std::uint32_t mSubclass1 = vdb::gcUnknownFeatureId;
    std::uint16_t mSubclass2 = 0;
    std::uint8_t mLinkType = mcDirectLink;
    std::uint32_t mSubclass3 = vdb::gcUnknownFeatureId;
    std::uint16_t mSubclass4 = 0;
    std::wstring mLinkIdent;
};

}  // namespace iov
