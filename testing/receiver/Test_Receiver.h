#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <iosfwd>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "Platform_Usb.h"
#include "Test_Bytes.h"

namespace test {

// The low `width` bytes of a number, the least first.
Bytes_t LittleEndian(std::uint64_t number, std::size_t width);

// A receiver as the wire sees it. It shares no code with the protocol stack. As it comes, it starts a session, says
// who it is, and takes uploads; a test changes its settings, teaches it more packets, or makes it fail.
// Plug it into a SimulatedUsb_t or a UsbRig_t.
class Receiver_t {
public:
    static constexpr std::uint8_t mcTransportLayer = 0;
    static constexpr std::uint8_t mcApplicationLayer = 20;
    static constexpr std::uint8_t mcInterruptIn = 0x81;
    static constexpr std::uint8_t mcBulkOut = 0x02;
    static constexpr std::uint8_t mcBulkIn = 0x83;

    struct Packet_t {
        bool operator==(Packet_t const&) const = default;

        std::uint16_t id = 0;
        Bytes_t payload;
        std::uint8_t layer = mcApplicationLayer;
    };

    enum class Fault_t {
        Unplugged,
        Refusing,  // Writes end with an error.
        Stuck,     // Writes never end.
        Silent,    // It works, but its answers are lost.
        Rubbish,   // It works, but sends blocks that are no packets, and only the first byte of each answer.
    };

    struct Outcome_t {
        std::size_t count = 0;
        platform::UsbResult_t result = platform::UsbResult_t::Success;
    };

    using Handler_t = std::function<void(Bytes_t const& payload)>;
    using Action_t = std::function<void()>;

    Receiver_t();
    Receiver_t(Receiver_t const&) = delete;
    Receiver_t& operator=(Receiver_t const&) = delete;

    // Settings. The first three must be made before it is plugged in.
    platform::UsbIdentity_t identity{0x1209, 3, 1};
    std::vector<platform::UsbEndpoint_t> endpoints;  // The three above, with USB packets of 64 bytes.
    bool isPermitted = true;
    bool answersOnBulkPipe = true;
    std::uint32_t unitId = 0x12345678;
    std::optional<std::uint32_t> packetSize = 4096;  // With the header.
    std::uint16_t productId = 900;
    std::int16_t softwareVersion = 210;
    std::string description = "Ridge 20 Software Version 2.10";
    std::string capabilities = "P000 L001 A010 A908 D911 A917 D917";  // When empty, no list is sent.
    std::int64_t regionSize = 16 << 20;
    std::uint16_t regionStatus = 0;

    // Each takes the place of what it did with that packet or command before. Unknown ones are ignored.
    void On(std::uint16_t id, Handler_t handler, std::uint8_t layer = mcApplicationLayer);
    void OnCommand(std::uint16_t command, Action_t action) { mCommands[command] = std::move(action); }

    // Packets are numbered from 0, the start of the session, as in Received().
    void AfterPacket(std::size_t number, Action_t action) { mAfterPacket[number] = std::move(action); }
    void FailFrom(std::size_t number, Fault_t fault);

    void After(std::int32_t milliseconds, Action_t action);
    void Every(std::int32_t milliseconds, Action_t const& action);

    void Reply(std::uint16_t id, Bytes_t const& payload = {}, std::uint8_t layer = mcApplicationLayer);
    void SendBlock(std::uint8_t endpoint, Bytes_t block);  // As it is, without announcing it.
    static Bytes_t Block(Packet_t const& packet);

    void Unplug() { mIsPluggedIn = false; }

    std::vector<Bytes_t> const& Writes() const { return mWrites; }  // Every transfer, also those of no bytes.
    std::vector<Packet_t> const& Received() const { return mReceived; }
    std::vector<Packet_t> TakeReceived();  // Those that came since the last call.
    std::vector<std::uint16_t> ReceivedIds() const;
    std::map<std::uint16_t, Bytes_t> const& Regions() const { return mRegions; }  // Those that were asked for.
    bool IsProgramming() const { return mOpenRegion.has_value(); }

    // For the bus.
    bool IsPluggedIn() const { return mIsPluggedIn; }
    std::optional<Outcome_t> Transfer(std::uint8_t endpoint, std::span<std::uint8_t> buffer);  // Nothing: not yet.
    std::optional<platform::UsbTime_t> NextAction() const;
    void AdvanceTo(platform::UsbTime_t now);

private:
    std::optional<Outcome_t> Read(std::uint8_t endpoint, std::span<std::uint8_t> buffer);
    std::optional<Outcome_t> Write(std::span<std::uint8_t const> bytes);
    void Handle(Bytes_t const& block);
    void AnswerProductRequest();
    void OpenRegion(Bytes_t const& payload);
    void StoreRegionData(Bytes_t const& payload);

    std::map<std::pair<std::uint8_t, std::uint16_t>, Handler_t> mHandlers;  // By layer and id.
    std::map<std::uint16_t, Action_t> mCommands;
    std::map<std::size_t, Action_t> mAfterPacket;
    std::multimap<platform::UsbTime_t, Action_t> mTimedActions;
    platform::UsbTime_t mNow = 0;

    std::map<std::size_t, Fault_t> mPlannedFaults;
    std::optional<Fault_t> mFault;
    bool mIsPluggedIn = true;

    std::map<std::uint8_t, std::deque<Bytes_t>> mOutgoing;  // By endpoint.
    bool mIsBulkAnnounced = false;
    Bytes_t mIncoming;

    std::vector<Bytes_t> mWrites;
    std::vector<Packet_t> mReceived;
    std::size_t mTakenCount = 0;
    std::map<std::uint16_t, Bytes_t> mRegions;
    std::optional<std::uint16_t> mOpenRegion;
};

using Packets_t = std::vector<Receiver_t::Packet_t>;

std::ostream& operator<<(std::ostream& out, Receiver_t::Packet_t const& packet);

}  // namespace test
