#pragma once

#include <cstddef>
#include <string>

#include "IOL_Fields.h"

namespace iov {

// The name of a waypoint category. Which category it is follows from its place in the transfer.
class D120WptCat_t : public iol::FieldPacket_t<D120WptCat_t, 152> {
public:
    static void Fields(auto& self, auto& io) {
        io(self.mName);
        if constexpr (iol::Reads<decltype(io)>) self.mName = self.mName.substr(0, mcLongestReceivedName);
    }

    void AcceptWaypointCategoryName(std::wstring const& name) { mName = name; }
    void ProduceWaypointCategoryName(std::size_t index) const;  // Into the user's names, unless it is empty.

private:
    static constexpr std::size_t mcLongestReceivedName = 16;

    std::wstring mName;
};

}  // namespace iov
