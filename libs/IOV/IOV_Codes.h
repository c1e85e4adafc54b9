// Receivers number symbols, colours and the like in many ways, and the database in yet another. Each way is a table.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <map>
#include <utility>

#include "GLO_TwoWayLookupTable.h"
#include "IOV_Fields.h"
#include "VDB_Appearance.h"
#include "VDB_Path.h"

namespace iov {

// Pairs a receiver's codes with the numbers of one of the database's enumerations.
struct CodeTable_t {
    struct Rows_t : glo::TwoWayLookupTable_t<std::uint16_t, std::int32_t> {
        // Consecutive codes, paired with consecutive values.
        struct Run_t {
            std::uint16_t firstCode;
            std::uint16_t lastCode;
            std::int32_t firstValue;
        };

        Rows_t(std::initializer_list<Run_t> runs);
    };

    glo::Optional_t<std::uint16_t> Accepted(std::uint16_t code) const;  // What a received code is kept as.
    std::int32_t Value(std::uint16_t code) const;
    std::uint16_t Code(std::int32_t value) const;

    Rows_t rows;
    std::uint16_t fallback = 0;  // A field starts with it, and a value without a row is sent as it.
    bool isComplete = false;     // Every value must have a row.
    bool isLenient = false;      // A strange code is read as the fallback, and does not spoil its record.
    std::map<std::uint16_t, std::uint16_t> readAs = {};       // Codes that stand for others.
    std::map<std::uint16_t, std::int32_t> receivedOnly = {};  // Codes that have a value but are never sent.
    glo::Optional_t<std::uint16_t> locked = {};               // Asking for its value raises WaypointLocked_t.
};

// A field that holds a code of one table.
template <class Wire, class Enumeration, CodeTable_t const& Table>
class Code_t {
public:
    using Value_t = Enumeration;

    Code_t() = default;
    explicit Code_t(std::uint16_t code) : mCode(code) {
        if (Table.rows.FindByFirst(code) == Table.rows.end()) throw glo::OutOfRange_t();
    }

    std::uint16_t Code() const { return mCode; }
    Value_t Value() const { return Value_t{Table.Value(mCode)}; }
    void Value(Value_t value) { mCode = Table.Code(static_cast<std::int32_t>(value)); }

    // A code that the table refuses fails the stream that it came from.
    void Accept(std::uint16_t code, bin::istream& in) {
        auto const accepted = Table.Accepted(code);
        if (!accepted.IsKnown()) in.setstate(bin::ios::failbit);
        mCode = accepted.ValueOr(mCode);
    }

    void Read(bin::istream& in) {
        if (Wire code = 0; in >> code) Accept(code, in);
    }

    void Write(bin::ostream& out) const {
        out << static_cast<Wire>(std::in_range<Wire>(mCode) ? mCode : Table.fallback);
    }

private:
    std::uint16_t mCode = Table.fallback;
};

// A colour and a display mode in one byte.
template <class ColorCode, class DsplCode>
struct DsplColor_t {
    static constexpr int mcColorMask = 0x1f;
    static constexpr int mcDsplMask = 0x03;
    static constexpr int mcDsplShift = 5;

    vdb::Color_t Color() const { return color.Value(); }
    void Color(vdb::Color_t value) { color.Value(value); }
    vdb::DisplayMode_t DisplayMode() const { return display.Value(); }
    void DisplayMode(vdb::DisplayMode_t value) { display.Value(value); }

    void Read(bin::istream& in) {
        if (std::uint8_t byte = 0; in >> byte) {
            color.Accept(byte & mcColorMask, in);
            display.Accept(byte >> mcDsplShift & mcDsplMask, in);
        }
    }

    void Write(bin::ostream& out) const {
        out.put(static_cast<std::uint8_t>(display.Code() << mcDsplShift | color.Code()));
    }

    ColorCode color;
    DsplCode display;
};

extern CodeTable_t const gcSmbl102, gcSmbl103;
extern CodeTable_t const gcDspl103, gcDspl104, gcDspl110;
extern CodeTable_t const gcColor107, gcColor108, gcColor110, gcDsplColor109, gcDsplColor110;
extern CodeTable_t const gcType108, gcType110, gcType150, gcType151, gcType152, gcType154;
extern CodeTable_t const gcDirection210, gcType210;

using Smbl101_t = Code_t<std::uint8_t, vdb::Symbol_t, gcSmbl102>;
using Smbl102_t = Code_t<std::uint16_t, vdb::Symbol_t, gcSmbl102>;
using Smbl103_t = Code_t<std::uint8_t, vdb::Symbol_t, gcSmbl103>;

template <CodeTable_t const& Table>
using Dspl_t = Code_t<std::uint8_t, vdb::DisplayMode_t, Table>;
using Dspl103_t = Dspl_t<gcDspl103>;
using Dspl104_t = Dspl_t<gcDspl104>;

template <CodeTable_t const& Table>
using Color_t = Code_t<std::uint8_t, vdb::Color_t, Table>;
using Color107_t = Color_t<gcColor107>;
using Color108_t = Color_t<gcColor108>;
using Color110_t = Color_t<gcColor110>;
using DsplColor109_t = DsplColor_t<Color_t<gcDsplColor109>, Dspl103_t>;
using DsplColor110_t = DsplColor_t<Color_t<gcDsplColor110>, Dspl_t<gcDspl110>>;

template <CodeTable_t const& Table>
using Class_t = Code_t<std::uint8_t, vdb::WaypointType_t::Type_t, Table>;
using Type108_t = Class_t<gcType108>;
using Type110_t = Class_t<gcType110>;
using Type150_t = Class_t<gcType150>;
using Type151_t = Class_t<gcType151>;
using Type152_t = Class_t<gcType152>;
using Type154_t = Class_t<gcType154>;

using Direction210_t = Code_t<std::uint8_t, vdb::Path_t::Direction_t, gcDirection210>;
using Type210_t = Code_t<std::uint16_t, vdb::Path_t::Type_t, gcType210>;

}  // namespace iov
