#pragma once

#include <cstdint>
#include <map>

#include "Test_Receiver.h"

namespace test {

// Gives a receiver a memory for waypoints, routes and tracks. It keeps the records of each transfer as they came, and
// plays them back when it is asked. A transfer of more or fewer records than announced raises std::logic_error.
class UserData_t {
public:
    enum Command_t : std::uint16_t { Proximities = 3, Routes = 4, Tracks = 6, Waypoints = 7, Categories = 121 };

    explicit UserData_t(Receiver_t& receiver);
    UserData_t(UserData_t const&) = delete;
    UserData_t& operator=(UserData_t const&) = delete;

    Packets_t& operator[](Command_t command) { return mRecords[command]; }

private:
    void Store(Bytes_t const& commandBytes);
    void Play(Command_t command);

    Receiver_t& mReceiver;
    std::map<std::uint16_t, Packets_t> mRecords;
};

}  // namespace test
