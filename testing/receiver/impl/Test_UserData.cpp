/*
 * Keeps the user data that a receiver is sent, by command, and plays it back on request. Both
 * directions use one framing: a record count, the records, then a completion packet that names the
 * command.
 */
#include "Test_UserData.h"

#include <algorithm>
#include <stdexcept>

namespace test {
namespace {

constexpr std::uint16_t cTransferComplete = 12;
constexpr std::uint16_t cRecordCount = 27;

}  // namespace

UserData_t::UserData_t(Receiver_t& receiver) : mReceiver(receiver) {
    receiver.On(cTransferComplete, [this](Bytes_t const& payload) { Store(payload); });
    for (Command_t const command : {Proximities, Routes, Tracks, Waypoints, Categories}) {
        receiver.OnCommand(command, [=, this] { Play(command); });
    }
}

void UserData_t::Store(Bytes_t const& commandBytes) {
    Packets_t const& all = mReceiver.Received();
    // Searches backwards, so the count found belongs to the latest transfer.
    auto const count = std::ranges::find(all.rbegin(), all.rend(), cRecordCount, &Receiver_t::Packet_t::id);
    if (count == all.rend()) throw std::logic_error("the receiver got records without a count");
    // Takes what lies between the count and the last packet, the completion: for count, A, B,
    // completion these are A and B, and the count must say 2.
    Packets_t records(count.base(), all.end() - 1);
    if (count->payload != LittleEndian(records.size(), 2)) throw std::logic_error("the receiver got a wrong count");
    mRecords[commandBytes.at(0)] = std::move(records);
}

void UserData_t::Play(Command_t command) {
    // With nothing stored, operator[] makes an empty list, and the reply is a count of 0 and the
    // completion.
    mReceiver.Reply(cRecordCount, LittleEndian(mRecords[command].size(), 2));
    for (auto const& record : mRecords[command]) mReceiver.Reply(record.id, record.payload);
    mReceiver.Reply(cTransferComplete, LittleEndian(command, 2));
}

}  // namespace test
