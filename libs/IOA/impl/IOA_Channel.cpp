#include "IOA_Channel.h"

#include "GLO_Cast.h"
#include "IOA_Almanac.h"
#include "IOA_Candidates.h"
#include "IOA_Exception.h"
#include "IOA_FileSender.h"
#include "IOA_ProductInventory.h"
#include "IOA_RegionPackets.h"
#include "IOA_Vftp.h"

namespace ioa {
namespace {

// Milliseconds.
constexpr std::int32_t cOptionalPacketTimeout = 1000;
constexpr std::uint32_t cUnitDelay = 200;

constexpr std::uint16_t cChecksumParameter = 1000;

}  // namespace

Channel_t::Channel_t(iol::Link_t& link) : mLink(link) {
    SendPacket(iol::Packet_t(gcProductRequestId));
    GetPacket(mProductData);
    GetPacketIfSent(mProtocols);
    if (mProtocols.empty()) {
        SynthesizeMissingPcp(mProductData, mProtocols);
    } else {
        AppendMissingProtocols(mProductData, mProtocols);
    }
    CmndAsyncOff();
}

std::wstring Channel_t::DisplayName(std::wstring const& suffix) {
    if (mProtocols.SupportsNaming()) {
        try {
            if (std::wstring name = GetUnitName(); !name.empty()) return name;
        } catch (glo::CommunicationsError_t const&) {
            // The product's name will do.
        }
    }
    return suffix.empty() ? mProductData.DisplayName() : mProductData.DisplayName() + L" (" + suffix + L")";
}

void Channel_t::CheckCommandProtocol() const {
    if (!mProtocols.SupportsCommands()) throw Exception_t();
}

void Channel_t::SendCommand(std::uint16_t command) {
    SendPacket(Command_t(command));
}

std::uint16_t Channel_t::GetRecordCount() {
    RecordCount_t count;
    GetPacket(count);
    return count.value;
}

void Channel_t::SendTransferComplete(std::uint16_t command) {
    SendPacket(XferCmplt_t(command));
}

void Channel_t::GetXferCmplt(std::uint16_t command) {
    XferCmplt_t ended;
    GetPacket(ended);
    if (ended.value != command) throw Exception_t();
}

void Channel_t::CmndAsyncOff() {
    SendPacket(DataRqst_t());
}

void Channel_t::DelayForUnit() {
    thr::Delay_t<glo::Terminate_t>(cUnitDelay, mLink.AbortEvent());
}

TimeData_t Channel_t::GetTimeData() {
    TimeData_t time;
    Ask(gcTransferTimeCmd, time);
    return time;
}

void Channel_t::SetTimeData(TimeData_t const& time) {
    SendPacket(time);
    SendPacket(TimeSet_t(0));
}

std::uint32_t Channel_t::GetUnitID() {
    UnitIdPacket_t id;
    Ask(gcUnitIdCmd, id);
    return id.value;
}

std::wstring Channel_t::GetUnitName() {
    SendPacket(iol::Packet_t(gcUnitNameRequestId));
    UnitNamePacket_t answer;
    GetPacket(answer);
    return answer.name;
}

void Channel_t::SetUnitName(std::wstring const& name) {
    SendPacket(UnitNamePacket_t(name));
}

ProductDataExt_t Channel_t::ProductDataExt() {
    SendPacket(iol::Packet_t(gcProductRequestId));
    ProductDataExt_t data;
    GetPacketIfSent(data);
    return data;
}

void Channel_t::GetProductInventory(ProductInventory_t& inventory) {
    Ask(gcProductInventory, inventory);
}

void Channel_t::GetZmapRgnInfo(ZmapRgnInfo_t& information) {
    Ask(gcZmapRgnInfoCmd, information);
}

void Channel_t::GetInitFixData(InitFixData_t& data) {
    Ask(gcReqIfixDateCmd, data);
}

void Channel_t::GetAlmanac(Almanac_t& almanac) {
    AlmanacEntry_t entry(mProtocols);
    try {
        SendCommand(gcTransferAlmanacCmd);
        std::uint16_t const count = GetRecordCount();
        if (count > Almanac_t::mcSlots) throw Exception_t();
        for (std::uint8_t index = 0; index < count; ++index) {
            GetPacket(entry);
            if (!entry.hasSatellite) entry.satellite = index;
            if (entry.satellite >= Almanac_t::mcSlots) throw Exception_t();
            almanac[entry.satellite] = entry;
        }
        GetXferCmplt(gcTransferAlmanacCmd);
    } catch (glo::Terminate_t const&) {
        try {
            SendCommand(gcAbortTransferCmd);
        } catch (glo::CommunicationsError_t const&) {
            // The cancel came first.
        }
        throw;
    }
}

void Channel_t::SendAlmanac(Almanac_t const& almanac) {
    SendPacket(RecordCount_t(Almanac_t::mcSlots));
    for (std::size_t slot = 0; slot < Almanac_t::mcSlots; ++slot) SendPacket(almanac[slot]);
    SendTransferComplete(gcTransferAlmanacCmd);
}

glo::Optional_t<std::uint64_t> Channel_t::GetRgnSize(std::uint16_t region) {
    SendPacket(RgnSizeRqst_t(glo::small_cast<std::uint8_t>(region)));
    RgnSize_t answer;
    GetPacket(answer);
    if (answer.size <= 0) return {};
    return static_cast<std::uint64_t>(answer.size);
}

std::uint32_t Channel_t::GetRgnChecksum(std::uint16_t region, std::uint32_t size, Progress_t& progress) {
    RgnChecksumRqst_t request;
    request.region = region;
    request.parameter = cChecksumParameter;
    request.size = size;
    SendPacket(request);
    progress.Total(size);

    // Only a sign of progress gains the receiver time.
    for (auto deadline = mLink.DeadlineAfter(mLink.Timeout());;) {
        iol::Frame_t const frame = mLink.GetFrameBefore(deadline);
        if (RgnChecksum_t answer; frame.Id() == answer.Id()) {
            answer.AcceptFrame(frame);
            return answer.checksum;
        }
        if (RgnProgressPacket_t report; frame.Id() == report.Id()) {
            report.AcceptFrame(frame);
            progress.Completed(glo::small_cast<std::uint32_t>(report.done));
            deadline = mLink.DeadlineAfter(mLink.Timeout());
        }
    }
}

void Channel_t::SetRegion(std::uint16_t region, std::uint32_t size, bin::istream& stream, Progress_t& progress) {
    FileSender_t(mLink).Send(region, size, stream, progress);
}

void Channel_t::VftpRead(VftpFileSpec_t const& source, std::wstring const& localPath) {
    Vftp_t(mLink).Receive(source, localPath);
}

void Channel_t::VftpWrite(VftpFileSpec_t const& destination, std::wstring const& localPath) {
    Vftp_t(mLink).Send(destination, localPath);
}

void Channel_t::VftpServer(std::wstring const& folder) {
    Vftp_t(mLink).Serve(folder);
}

void Channel_t::Ask(std::uint16_t command, iol::Packet_t& answer) {
    SendCommand(command);
    GetPacket(answer);
}

void Channel_t::GetPacketIfSent(iol::Packet_t& packet) {
    try {
        mLink.GetPacket(packet, cOptionalPacketTimeout);
    } catch (glo::Timeout_t const&) {
        // Not every receiver has it.
    }
}

}  // namespace ioa
