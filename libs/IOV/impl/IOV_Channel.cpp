/*
 * Picks the record objects for a transfer and runs the frame around it. The Make functions read
 * the data types that follow a protocol in Protocols() and hand them to the factories, which build
 * the matching records. Receive and Send wrap a callback that moves the records themselves: the
 * count goes first, the completion packet last, and AbortOnCancel surrounds the whole exchange.
 * GetMaps stands apart from this and reads one file by VFTP.
 */
#include "IOV_Channel.h"

#include <algorithm>

#include "GLO_Cast.h"
#include "IOA_VftpPackets.h"
#include "IOV_Category.h"
#include "IOV_Exception.h"
#include "IOV_Protocols.h"
#include "IOV_Transfer.h"

namespace iov {
namespace {

constexpr ioa::Protocol_t cCategoryType = {'D', 120};
constexpr wchar_t cMapListName[] = L"QUENTRIX.QTX";

}  // namespace

void Channel_t::GetMaps(std::wstring const& localPath, ioa::Progress_t& progress) {
    try {
        VftpRead({.fileName = cMapListName}, localPath);
    } catch (ioa::VftpTransferError_t const& error) {
        // A file that cannot be opened counts as a normal outcome: the progress is filled up and
        // the call returns. Other transfer errors go on to the caller.
        if (error.Type() != ioa::VftpError_t::ErrorType_t::CannotOpen) throw;
        progress.Completed(progress.Total());
    } catch (iol::Abort_t const&) {
        SendPacket(ioa::VftpError_t());
        throw;
    }
}

// Choosing the records

// Only its place after the protocol tells what a data type is for.
ioa::Protocol_t Channel_t::DataType(ioa::Protocol_t protocol, std::ptrdiff_t place) const {
    auto const entry = Protocols().find(protocol);
    // A protocol that is not found gives a distance of 0, so this test covers it too. With a
    // single entry after the protocol the distance is 2: place 1 passes and place 2 throws.
    if (Protocols().end() - entry <= place) throw ioa::Exception_t();
    return entry[place];
}

glo::AutoPtr<Waypoint_t> Channel_t::MakeA100Types() const {
    return MakeWaypoint(DataType(scProtocolA100, 1), scProtocolA100, Protocols());
}

D120WptCat_t Channel_t::MakeA101Types() const {
    if (DataType(scProtocolA101, 1) != cCategoryType) throw ioa::DataTypeNotFound_t();
    return {};
}

// A200 has no link records, so the third member stays null.
RouteRecords_t Channel_t::MakeA200Types() const {
    return {MakeRouteHeader(DataType(scProtocolA200, 1)),
            MakeWaypoint(DataType(scProtocolA200, 2), scProtocolA200, Protocols()), nullptr};
}

RouteRecords_t Channel_t::MakeA201Types() const {
    return {MakeRouteHeader(DataType(scProtocolA201, 1)),
            MakeWaypoint(DataType(scProtocolA201, 2), scProtocolA201, Protocols()),
            MakeRouteLink(DataType(scProtocolA201, 3))};
}

glo::AutoPtr<TrackPoint_t> Channel_t::MakeA300Types() const {
    return MakeTrackPoint(DataType(scProtocolA300, 1));
}

TrackRecords_t Channel_t::MakeA301Or302Types(ioa::Protocol_t protocol) const {
    return {MakeTrackHeader(DataType(protocol, 1)), MakeTrackPoint(DataType(protocol, 2))};
}

glo::AutoPtr<Waypoint_t> Channel_t::MakeA400Types() const {
    return MakeWaypoint(DataType(scProtocolA400, 1), scProtocolA400, Protocols());
}

// The shape of a transfer

std::uint32_t Channel_t::RequestRecords(Kind_t const& kind, ioa::Progress_t& progress) {
    SendCommand(kind.command);
    // The callback and the progress see at most mostReceived records, even if a higher count was
    // announced.
    auto const count = std::min<std::uint32_t>(GetRecordCount(), kind.mostReceived);
    progress.Phase(kind.phase, count);
    return count;
}

void Channel_t::Receive(Kind_t const& kind, ioa::Progress_t& progress,
                        std::function<void(std::uint32_t count)> const& records) {
    AbortOnCancel([&] {
        records(RequestRecords(kind, progress));
        GetXferCmplt(kind.command);
    });
}

void Channel_t::Send(Kind_t const& kind, std::size_t count, ioa::Progress_t& progress,
                     std::function<void()> const& records) {
    // Without records nothing is sent at all, not even a count of 0.
    if (count == 0) return;
    progress.Phase(kind.phase, glo::small_cast<std::uint32_t>(count));
    AbortOnCancel([&] {
        SendRecordCount(count, TextId(kind.limitMessage));
        records();
        Link().SendPacket(ioa::XferCmplt_t(kind.command), kind.endTimeout.ValueOr(Link().Timeout()));
    });
}

void Channel_t::SendRecordCount(std::size_t count, win::ResourceId_t const& limitMessage) {
    // This must precede the cast, which would keep only the low 16 bits of a larger count.
    if (count > gcMostSentRecords) throw SendLimitExceeded_t(win::WResourceString_t(limitMessage).Str());
    SendPacket(ioa::RecordCount_t(static_cast<std::uint16_t>(count)));
}

}  // namespace iov
