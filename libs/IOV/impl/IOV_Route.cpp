/*
 * Holds the route headers and the link that can stand between two route waypoints, and picks one
 * by its data type number. Each class names its members in Fields and translates between them and
 * the database's route id or leg through a pair of Accept and Produce methods. D201RteHdr_t builds
 * on D200RteHdr_t and lets the base do its part first. The two Make functions hand a new record to
 * the caller.
 */
#include "IOV_Route.h"

#include "GLO_Cast.h"
#include "IOV_Codes.h"
#include "IOV_Protocols.h"

namespace iov {
namespace {

constexpr std::uint32_t cRouteCommentSize = 20;

// A route without a text is left for the database to name.
void ProduceName(std::wstring const& text, std::string& name, vdb::RouteId_t& key) {
    name = Encoded(text);
    // The flag is true for an empty text and false for one such as "Home". The name stays out of
    // the key here, because the collector puts it in from the separate string when it saves the
    // route.
    key = vdb::RouteId_t({}, text.empty());
}

class D200RteHdr_t : public iol::WithFields_t<D200RteHdr_t, RouteHeader_t> {
public:
    static void Fields(auto& self, auto& io) { io(self.mNumber); }

    // Asks by the member's own type, so 255 fits and 256 does not. SendA200 stops adding routes at
    // the first number refused.
    bool CanHold(std::uint32_t number) const override { return std::in_range<decltype(mNumber)>(number); }

    void AcceptVdbRouteId(vdb::RouteId_t const& /*key*/, std::uint32_t number) override {
        glo::small_cast(number, mNumber);
    }

    void ProduceVdbRouteId(std::string& name, vdb::RouteId_t& key, bool& isRouteZero) const override {
        ProduceName({}, name, key);
        isRouteZero = mNumber == 0;
    }

private:
    std::uint8_t mNumber = 0;
};

class D201RteHdr_t : public iol::WithFields_t<D201RteHdr_t, D200RteHdr_t> {
public:
    static void Fields(auto& self, auto& io) {
        D200RteHdr_t::Fields(self, io);
        io(self.mComment);
    }

    void AcceptVdbRouteId(vdb::RouteId_t const& key, std::uint32_t number) override {
        D200RteHdr_t::AcceptVdbRouteId(key, number);
        mComment.text = key.name.Str();
    }

    void ProduceVdbRouteId(std::string& name, vdb::RouteId_t& key, bool& isRouteZero) const override {
        // The base sets isRouteZero but also empties the name, so the comment has to be put in
        // after this call.
        D200RteHdr_t::ProduceVdbRouteId(name, key, isRouteZero);
        ProduceName(mComment.text, name, key);
    }

private:
    IdentFixedIoString_t mComment{cRouteCommentSize};
};

class D202RteHdr_t : public iol::WithFields_t<D202RteHdr_t, RouteHeader_t> {
public:
    static void Fields(auto& self, auto& io) { io(self.mIdent); }

    void AcceptVdbRouteId(vdb::RouteId_t const& key, std::uint32_t /*number*/) override {
        mIdent.text = key.name.Str();
    }

    void ProduceVdbRouteId(std::string& name, vdb::RouteId_t& key, bool& isRouteZero) const override {
        ProduceName(mIdent.text, name, key);
        // This header carries no number by which a route could show itself to be the active one.
        isRouteZero = false;
    }

private:
    IdentVariableIoString_t mIdent{gcLongIdentSize};
};

class D210RteLink_t : public iol::WithFields_t<D210RteLink_t, RteLink_t> {
public:
    static void Fields(auto& self, auto& io) {
        io(self.mClass, self.mDirection, self.mValueB, self.mValueA, self.mFeatureId, self.mExtFeatureId, self.mIdent);
    }

    // A leg that does not fit goes as a direct one.
    void AcceptVdbPath(vdb::Path_t const& leg) override {
        // A legValueB of 255 goes out as it is, while 256 sends a default leg instead. The second
        // call ends only because a default Path_t has to pass this same test.
        if (!std::in_range<decltype(mValueB)>(leg.legValueB)) return AcceptVdbPath({});
        mClass.Value(leg.type);
        mDirection.Value(leg.direction);
        mValueB = static_cast<std::uint8_t>(leg.legValueB);
        mValueA = leg.legValueA;
        mFeatureId = leg.featureId;
        mExtFeatureId = leg.extFeatureId;
        mIdent = leg.name;
    }

    void ProduceVdbPath(vdb::Path_t& leg) const override {
        leg = {};
        leg.type = mClass.Value();
        leg.direction = mDirection.Value();
        leg.legValueB = mValueB;
        leg.legValueA = mValueA;
        leg.featureId = mFeatureId;
        leg.extFeatureId = mExtFeatureId;
        leg.name = mIdent;
    }

private:
    Type210_t mClass;
    Direction210_t mDirection;
    std::uint8_t mValueB = 0;
    std::uint32_t mValueA = 0;
    std::uint32_t mFeatureId = vdb::gcUnknownFeatureId;
    vdb::ExtFeatureId_t mExtFeatureId;
    std::wstring mIdent;
};

}  // namespace

glo::AutoPtr<RouteHeader_t> MakeRouteHeader(ioa::Protocol_t dataType) {
    // DataTypeNumber has thrown already if the tag is not 'D', so the number alone decides.
    switch (DataTypeNumber(dataType)) {
        case 200: return std::make_unique<D200RteHdr_t>();
        case 201: return std::make_unique<D201RteHdr_t>();
        case 202: return std::make_unique<D202RteHdr_t>();
        default: throw ioa::DataTypeNotFound_t();
    }
}

glo::AutoPtr<RteLink_t> MakeRouteLink(ioa::Protocol_t dataType) {
    switch (DataTypeNumber(dataType)) {
        case 210: return std::make_unique<D210RteLink_t>();
        default: throw ioa::DataTypeNotFound_t();
    }
}

}  // namespace iov
