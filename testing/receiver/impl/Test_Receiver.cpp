#include "Test_Receiver.h"

#include <algorithm>
#include <iomanip>
#include <sstream>
#include <stdexcept>
#include <utility>

namespace test {
namespace {

using platform::UsbResult_t;
using Type_t = platform::UsbEndpoint_t::Type_t;

enum TransportId_t : std::uint16_t {
    DataAvailable = 2,
    StartSession = 5,
    SessionStarted = 6,
    PacketSizeRequest = 16,
    PacketSizeReply = 17,
};

enum ApplicationId_t : std::uint16_t {
    Command = 10,
    RegionData = 36,
    RegionComplete = 45,
    RegionStatus = 74,
    RegionRequest = 75,
    CapabilityList = 253,
    ProductRequest = 254,
    ProductData = 255,
    RegionSizeRequest = 980,
    RegionSizeReply = 981,
};

constexpr std::size_t cHeaderSize = 12;
constexpr std::uint16_t cUsbPacketSize = 64;

template <class T>
T NumberAt(Bytes_t const& bytes, std::size_t offset) {
    std::uint64_t number = 0;
    for (std::size_t index = sizeof(T); index-- > 0;) number = number << 8 | bytes.at(offset + index);
    return static_cast<T>(number);
}

}  // namespace

Bytes_t LittleEndian(std::uint64_t number, std::size_t width) {
    Bytes_t bytes;
    for (; bytes.size() < width; number >>= 8) bytes.push_back(static_cast<std::uint8_t>(number));
    return bytes;
}

Receiver_t::Receiver_t()
    : endpoints{{mcInterruptIn, Type_t::Interrupt, cUsbPacketSize},
                {mcBulkOut, Type_t::Bulk, cUsbPacketSize},
                {mcBulkIn, Type_t::Bulk, cUsbPacketSize}} {
    mHandlers[{mcTransportLayer, StartSession}] = [this](Bytes_t const&) {
        mIsBulkAnnounced = false;  // Whoever was told is gone.
        Reply(SessionStarted, LittleEndian(unitId, 4), mcTransportLayer);
    };
    mHandlers[{mcTransportLayer, PacketSizeRequest}] = [this](Bytes_t const&) {
        if (packetSize) Reply(PacketSizeReply, LittleEndian(*packetSize, 4), mcTransportLayer);
    };
    On(Command, [this](Bytes_t const& payload) {
        if (Action_t const action = mCommands[NumberAt<std::uint16_t>(payload, 0)]) action();
    });
    On(ProductRequest, [this](Bytes_t const&) { AnswerProductRequest(); });
    On(RegionSizeRequest, [this](Bytes_t const&) { Reply(RegionSizeReply, LittleEndian(regionSize, 8) + Hex("00")); });
    On(RegionRequest, [this](Bytes_t const& payload) { OpenRegion(payload); });
    On(RegionData, [this](Bytes_t const& payload) { StoreRegionData(payload); });
    On(RegionComplete, [this](Bytes_t const& payload) {
        if (mOpenRegion == NumberAt<std::uint16_t>(payload, 0)) mOpenRegion.reset();
    });
}

void Receiver_t::On(std::uint16_t id, Handler_t handler, std::uint8_t layer) {
    mHandlers[{layer, id}] = std::move(handler);
}

void Receiver_t::FailFrom(std::size_t number, Fault_t fault) {
    mPlannedFaults[number] = fault;
}

void Receiver_t::After(std::int32_t milliseconds, Action_t action) {
    mTimedActions.emplace(mNow + milliseconds, std::move(action));
}

void Receiver_t::Every(std::int32_t milliseconds, Action_t const& action) {
    After(milliseconds, [=, this] {
        action();
        Every(milliseconds, action);
    });
}

void Receiver_t::Reply(std::uint16_t id, Bytes_t const& payload, std::uint8_t layer) {
    if (mFault == Fault_t::Silent) return;
    Packet_t packet{id, payload, layer};
    if (mFault == Fault_t::Rubbish) packet.payload.resize(1);

    bool const isBulk = answersOnBulkPipe && layer == mcApplicationLayer;
    if (isBulk && !std::exchange(mIsBulkAnnounced, true)) {
        SendBlock(mcInterruptIn, Block({DataAvailable, {}, mcTransportLayer}));
    }
    SendBlock(isBulk ? mcBulkIn : mcInterruptIn, Block(packet));
}

void Receiver_t::SendBlock(std::uint8_t endpoint, Bytes_t block) {
    mOutgoing[endpoint].push_back(std::move(block));
}

Bytes_t Receiver_t::Block(Packet_t const& packet) {
    return LittleEndian(packet.layer, 4) + LittleEndian(packet.id, 4) + LittleEndian(packet.payload.size(), 4) +
           packet.payload;
}

Packets_t Receiver_t::TakeReceived() {
    return {mReceived.begin() + std::exchange(mTakenCount, mReceived.size()), mReceived.end()};
}

std::vector<std::uint16_t> Receiver_t::ReceivedIds() const {
    std::vector<std::uint16_t> ids;
    for (Packet_t const& packet : mReceived) ids.push_back(packet.id);
    return ids;
}

std::optional<Receiver_t::Outcome_t> Receiver_t::Transfer(std::uint8_t endpoint, std::span<std::uint8_t> buffer) {
    if (!mIsPluggedIn) return Outcome_t{0, UsbResult_t::NoDevice};
    return endpoint == mcBulkOut ? Write(buffer) : Read(endpoint, buffer);
}

std::optional<platform::UsbTime_t> Receiver_t::NextAction() const {
    if (mTimedActions.empty()) return std::nullopt;
    return mTimedActions.begin()->first;
}

void Receiver_t::AdvanceTo(platform::UsbTime_t now) {
    mNow = now;
    while (NextAction().value_or(now + 1) <= now) mTimedActions.extract(mTimedActions.begin()).mapped()();
}

std::optional<Receiver_t::Outcome_t> Receiver_t::Read(std::uint8_t endpoint, std::span<std::uint8_t> buffer) {
    std::deque<Bytes_t>& blocks = mOutgoing[endpoint];
    if (blocks.empty()) {
        // A transfer of no bytes ends what was announced.
        if (endpoint == mcBulkIn && std::exchange(mIsBulkAnnounced, false)) return Outcome_t{};
        return std::nullopt;
    }

    Bytes_t& block = blocks.front();
    std::size_t const count = std::min(block.size(), buffer.size());
    std::copy_n(block.begin(), count, buffer.begin());
    block.erase(block.begin(), block.begin() + count);
    if (count < buffer.size()) blocks.pop_front();  // After a full read the block's end is still to come.
    return Outcome_t{count};
}

std::optional<Receiver_t::Outcome_t> Receiver_t::Write(std::span<std::uint8_t const> bytes) {
    if (auto const planned = mPlannedFaults.extract(mReceived.size())) mFault = planned.mapped();
    if (mFault == Fault_t::Stuck) return std::nullopt;
    if (mFault == Fault_t::Refusing) return Outcome_t{0, UsbResult_t::Stalled};
    if (mFault == Fault_t::Unplugged) {
        Unplug();
        return Outcome_t{0, UsbResult_t::NoDevice};
    }

    mWrites.emplace_back(bytes.begin(), bytes.end());
    mIncoming.insert(mIncoming.end(), bytes.begin(), bytes.end());

    // Only a short USB packet ends a block.
    std::size_t const full = std::ranges::find(endpoints, mcBulkOut, &platform::UsbEndpoint_t::address)->maxPacketSize;
    if (bytes.empty() || bytes.size() % full != 0) Handle(std::exchange(mIncoming, {}));
    return Outcome_t{bytes.size()};
}

void Receiver_t::Handle(Bytes_t const& block) {
    if (block.size() < cHeaderSize) throw std::logic_error("the receiver got a block without a header");
    Packet_t const packet{NumberAt<std::uint16_t>(block, 4), {block.begin() + cHeaderSize, block.end()}, block.front()};
    if (Block(packet) != block) throw std::logic_error("the receiver got a block with a wrong header");
    std::size_t const number = mReceived.size();
    mReceived.push_back(packet);

    if (mFault == Fault_t::Rubbish) {
        for (char const* rubbish : {"ff", "07 00*11", "14 00 00 00 4a 00 00 00 ff ff ff ff 00"}) {
            SendBlock(mcInterruptIn, Hex(rubbish));
        }
    }
    if (Handler_t const handler = mHandlers[{packet.layer, packet.id}]) handler(packet.payload);
    if (auto const action = mAfterPacket.extract(number)) action.mapped()();
}

void Receiver_t::AnswerProductRequest() {
    Reply(ProductData, LittleEndian(productId, 2) + LittleEndian(softwareVersion, 2) + Bytes(description) + Hex("00"));

    Bytes_t list;
    std::istringstream words(capabilities);
    for (std::string word; words >> word;) {
        list = list + Bytes(word.substr(0, 1)) + LittleEndian(std::stoul(word.substr(1)), 2);
    }
    if (!list.empty()) Reply(CapabilityList, list);
}

void Receiver_t::OpenRegion(Bytes_t const& payload) {
    mOpenRegion = NumberAt<std::uint16_t>(payload, 0);
    if (regionStatus == 0) mRegions[*mOpenRegion].clear();
    Reply(RegionStatus, LittleEndian(regionStatus, 2));
}

void Receiver_t::StoreRegionData(Bytes_t const& payload) {
    if (!mOpenRegion) throw std::logic_error("the receiver got data for no region");
    Bytes_t& region = mRegions[*mOpenRegion];
    if (NumberAt<std::uint32_t>(payload, 0) != region.size())
        throw std::logic_error("the receiver got data out of turn");
    region.insert(region.end(), payload.begin() + sizeof(std::uint32_t), payload.end());
}

std::ostream& operator<<(std::ostream& out, Receiver_t::Packet_t const& packet) {
    std::ostringstream text;
    text << int{packet.layer} << '/' << packet.id << ':' << std::hex << std::setfill('0');
    for (int const byte : packet.payload) text << ' ' << std::setw(2) << byte;
    return out << text.view();
}

}  // namespace test
