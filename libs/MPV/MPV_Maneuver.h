#pragma once

#include <cstdint>

#include "DOC_Document.h"

namespace mpl {

// A turn instruction in one byte: its kind in bits 0 to 4, and three bits whose meaning depends on the kind.
// Asking for a detail that the kind does not have is a failed assertion.
class Maneuver_t {
public:
    enum class Turn_t : std::uint8_t {
        None = 0,
        BearRight = 1,
        Right = 2,
        SharpRight = 3,
        UTurn = 4,
        SharpLeft = 5,
        Left = 6,
        BearLeft = 7,
        Continue = 8,
        Ramp = 10,
        RampEnd = 11,
        BoardFerry = 12,
        LeaveFerry = 13,
        EnterRoundabout = 14,
        RoundaboutRight = 15,
        RoundaboutLeft = 16,
        BasemapTurn = 17,
        LateRoundaboutRight = 18,  // The fifth to the eighth exit.
        LateRoundaboutLeft = 19,
        LeaveMap = 20,
        EnterMap = 21,
        JoinRoad = 22,  // These two are the ends of a route, part of the way along a road.
        LeaveRoad = 23,
        KeepLeft = 24,
        KeepRight = 25,
        AttributeChange = 26,
        RestrictedTurn = 27,
    };

    Maneuver_t() = default;
    explicit Maneuver_t(Turn_t turn);  // Not for ramps, roundabout exits and map jumps, which need their details.
    explicit Maneuver_t(std::uint8_t byte) : mByte(byte) {}

    std::uint8_t Byte() const { return mByte; }
    Turn_t Turn() const;
    bool IsMapJump() const;
    bool IsRoundaboutExit() const;

    int MapJump() const;  // 0 to 7.
    bool SkipName() const;
    bool RampIsLeft() const;
    bool RampIsExit() const;
    bool IsBasemapTurnExit() const;
    int RoundaboutExitIndex() const;  // 0 to 3.

    bool operator==(Maneuver_t const&) const = default;

    // Documents have the byte from data version 110 on. An older one reads as no instruction.
    void Write(doc::Output_t& out) const;
    void Read(doc::Input_t& in);

private:
    std::uint8_t mByte = 0;
};

doc::Output_t& operator<<(doc::Output_t& out, Maneuver_t const& maneuver);
doc::Input_t& operator>>(doc::Input_t& in, Maneuver_t& maneuver);

}  // namespace mpl
