/*
 * Packs a turn instruction into one byte and takes it apart again. The low five bits give the
 * kind, and the accessors check it before they read the upper three, because the same bit means
 * different things for different kinds. Streaming depends on the document's data version, which
 * reading and writing must test alike.
 */
#include "MPV_Maneuver.h"

namespace mpl {
namespace {

constexpr std::uint8_t cTurnMask = 0x1f;
// This is also the lowest of the three map jump bits, which is why SkipName refuses map jumps.
constexpr std::uint8_t cSkipNameBit = 0x20;
constexpr std::uint8_t cRampIsLeftBit = 0x40;
constexpr std::uint8_t cBasemapExitBit = 0x40;
constexpr std::uint8_t cRampIsExitBit = 0x80;
// Leaves bits 5 to 7: 0x54 is kind 20 with jump 2.
constexpr int cMapJumpShift = 5;
// Leaves bits 6 and 7, so bit 5 remains the skip-name flag: 0xcf is kind 15 with index 3.
constexpr int cExitIndexShift = 6;
constexpr doc::Version_t cFirstStoredVersion = 110;

}  // namespace

Maneuver_t::Maneuver_t(Turn_t turn) : mByte(static_cast<std::uint8_t>(turn) & cTurnMask) {
    // The checks read mByte through Turn(), so they can only run once it is set.
    glo::Assert(turn != Turn_t::Ramp && !IsRoundaboutExit() && !IsMapJump());
}

Maneuver_t::Turn_t Maneuver_t::Turn() const {
    // A byte from a document may hold a value without an enumerator, such as 9 or 28 to 31; it is
    // passed on as it is.
    return static_cast<Turn_t>(mByte & cTurnMask);
}

bool Maneuver_t::IsMapJump() const {
    return Turn() == Turn_t::LeaveMap || Turn() == Turn_t::EnterMap;
}

bool Maneuver_t::IsRoundaboutExit() const {
    return Turn() == Turn_t::RoundaboutRight || Turn() == Turn_t::RoundaboutLeft ||
           Turn() == Turn_t::LateRoundaboutRight || Turn() == Turn_t::LateRoundaboutLeft;
}

int Maneuver_t::MapJump() const {
    glo::Assert(IsMapJump());
    return mByte >> cMapJumpShift;
}

bool Maneuver_t::SkipName() const {
    glo::Assert(!IsMapJump());
    return (mByte & cSkipNameBit) != 0;
}

bool Maneuver_t::RampIsLeft() const {
    glo::Assert(Turn() == Turn_t::Ramp);
    return (mByte & cRampIsLeftBit) != 0;
}

bool Maneuver_t::RampIsExit() const {
    glo::Assert(Turn() == Turn_t::Ramp);
    return (mByte & cRampIsExitBit) != 0;
}

bool Maneuver_t::IsBasemapTurnExit() const {
    glo::Assert(Turn() == Turn_t::BasemapTurn);
    return (mByte & cBasemapExitBit) != 0;
}

int Maneuver_t::RoundaboutExitIndex() const {
    glo::Assert(IsRoundaboutExit());
    return mByte >> cExitIndexShift;
}

void Maneuver_t::Write(doc::Output_t& out) const {
    if (out.Info().AppDataVersion() >= cFirstStoredVersion) out << mByte;
}

void Maneuver_t::Read(doc::Input_t& in) {
    // For an older document the zero replaces the former value. A failed read leaves the former
    // value in place.
    std::uint8_t byte = 0;
    if (in.Info().AppDataVersion() >= cFirstStoredVersion) in >> byte;
    if (in) mByte = byte;
}

doc::Output_t& operator<<(doc::Output_t& out, Maneuver_t const& maneuver) {
    maneuver.Write(out);
    return out;
}

doc::Input_t& operator>>(doc::Input_t& in, Maneuver_t& maneuver) {
    maneuver.Read(in);
    return in;
}

}  // namespace mpl
