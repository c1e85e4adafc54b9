#pragma once

#include <cstdint>
#include <string>

#include "GLO_Optional.h"
#include "IOA_Phase.h"
#include "IOA_Protocols.h"
#include "IOA_UnitPackets.h"
#include "IOL_Link.h"

namespace ioa {

class Almanac_t;
struct ProductInventory_t;
struct VftpFileSpec_t;
struct ZmapRgnInfo_t;

// The conversation with one receiver over a link, which must outlive it. Opening it asks who the receiver is and
// what it can do. Each operation is one whole exchange; errors of the link pass through, and nothing is retried.
class Channel_t {
public:
    explicit Channel_t(iol::Link_t& link);
    virtual ~Channel_t() = default;

    ProductData_t const& ProductData() const { return mProductData; }
    Protocols_t const& Protocols() const { return mProtocols; }  // Completed from our tables.

    // The name that the user gave the unit, else "PRODUCT (SUFFIX)".
    std::wstring DisplayName(std::wstring const& suffix);

    void GetPacket(iol::Packet_t& packet) { mLink.GetPacket(packet); }
    void SendPacket(iol::Packet_t const& packet) { mLink.SendPacket(packet); }

    // The frame of a transfer of records: a command, a count, the records, and "complete" with that command again.
    void CheckCommandProtocol() const;  // ioa::Exception_t when the receiver takes no commands.
    void SendCommand(std::uint16_t command);
    std::uint16_t GetRecordCount();
    void SendTransferComplete(std::uint16_t command);
    void GetXferCmplt(std::uint16_t command);  // ioa::Exception_t when another command's transfer ends.

    void CmndAsyncOff();  // The receiver stops sending data on its own.
    void DelayForUnit();  // The pause that a receiver needs between two transfers.

    TimeData_t GetTimeData();
    void SetTimeData(TimeData_t const& time);
    std::uint32_t GetUnitID();
    std::wstring GetUnitName();
    void SetUnitName(std::wstring const& name);
    ProductDataExt_t ProductDataExt();  // Empty when the receiver has none.
    void GetProductInventory(ProductInventory_t& inventory);
    void GetZmapRgnInfo(ZmapRgnInfo_t& information);
    void GetInitFixData(InitFixData_t& data);
    void GetAlmanac(Almanac_t& almanac);  // Slots that the receiver does not send stay as they are.
    void SendAlmanac(Almanac_t const& almanac);

    // The two questions raise glo::OutOfRange_t for a region above 255.
    glo::Optional_t<std::uint64_t> GetRgnSize(std::uint16_t region);
    std::uint32_t GetRgnChecksum(std::uint16_t region, std::uint32_t size, Progress_t& progress);
    void SetRegion(std::uint16_t region, std::uint32_t size, bin::istream& stream, Progress_t& progress);

    // See Vftp_t.
    void VftpRead(VftpFileSpec_t const& source, std::wstring const& localPath);
    void VftpWrite(VftpFileSpec_t const& destination, std::wstring const& localPath);
    void VftpServer(std::wstring const& folder);

protected:
    iol::Link_t& Link() const { return mLink; }

private:
    void Ask(std::uint16_t command, iol::Packet_t& answer);
    void GetPacketIfSent(iol::Packet_t& packet);

    iol::Link_t& mLink;
    ProductData_t mProductData;
    Protocols_t mProtocols;
};

}  // namespace ioa
