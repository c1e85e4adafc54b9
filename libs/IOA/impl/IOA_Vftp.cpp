/*
 * Transfers files over a link in both roles: Receive and Send put a request to the other side,
 * while Serve answers such requests out of one folder. Once request and reply are exchanged, both
 * roles use the same SendFileData and ReceiveFileData. Data travel in numbered packets of 254
 * bytes, and a shorter one, which may be empty, marks the end of the file. The sender gets no
 * acknowledgement, so it looks for an error frame after each packet.
 */
#include "IOA_Vftp.h"

#include <array>

#include "BIN_FileStream.h"
#include "IOA_Drain.h"
#include "IOU_UsbLink.h"
#include "Platform_FileSystem.h"

namespace ioa {
namespace {

using RequestType_t = VftpRequest_t::RequestType_t;
using ErrorType_t = VftpError_t::ErrorType_t;

constexpr std::uint32_t cFullPacketSize = 254;
// Announced in the reply and also kept as the limit when receiving: 100,000 packets of 254 bytes
// hold 25,400,000 bytes.
constexpr std::uint32_t cMostServedPackets = 100'000;
// Numbers start at 0 and wrap after 255, so 255 makes the first packet count as new.
constexpr std::uint8_t cBeforeFirstSequence = 255;

void RaiseIfError(iol::Frame_t const& frame) {
    if (frame.Id() != VftpError_t::mcId) return;
    VftpError_t error;
    error.AcceptFrame(frame);
    throw VftpTransferError_t(error);
}

// The name comes from the other side, so it must not lead out of the folder. "", "." and ".." are folders.
glo::Optional_t<std::wstring> ServedPath(std::wstring const& folder, std::wstring const& name) {
    if (folder.empty() || name.find_first_of(L"/\\") != std::wstring::npos) return {};
    std::wstring const path = folder + L'/' + name;
    platform::EntryKind_t const kind = platform::InspectLink(path).kind;
    // A missing entry must pass, since a write request may create the file. For a read request the
    // later open fails instead.
    if (kind != platform::EntryKind_t::File && kind != platform::EntryKind_t::Missing) return {};
    return path;
}

}  // namespace

void Vftp_t::Receive(VftpFileSpec_t const& source, std::wstring const& localPath) {
    bin::ofstream file(localPath);
    // Checked before the request, so the other side hears nothing of a local path that cannot be
    // opened.
    if (!file.isopen()) throw VftpLocalFileError_t(localPath);
    mLink.SendPacket(VftpRequest_t(RequestType_t::Read, source));

    VftpReply_t reply;
    VftpError_t error;
    iol::Link_t::Packets_t const answers{&reply, &error};
    // The result leads to one of the two pointers in answers, so comparing addresses tells which
    // packet came.
    if (*mLink.GetPacket(answers) == &error) throw VftpTransferError_t(error);
    ReceiveFileData(file, localPath, reply.value);
}

void Vftp_t::Send(VftpFileSpec_t const& destination, std::wstring const& localPath) {
    bin::ifstream file(localPath);
    if (file.fail()) throw VftpLocalFileError_t(localPath);
    mLink.SendPacket(VftpRequest_t(RequestType_t::Write, destination));

    iol::Frame_t const answer = mLink.GetFrame();
    RaiseIfError(answer);
    if (answer.Id() != VftpReply_t::mcId) throw VftpInternalError_t();
    VftpReply_t().AcceptFrame(answer);
    SendFileData(file);
}

void Vftp_t::Serve(std::wstring const& folder) {
    try {
        for (;;) {
            VftpRequest_t request;
            mLink.GetPacket(request, thr::gcWaitForever);
            // A request of any type but Read is handled as a write.
            if (request.type == RequestType_t::Read) {
                ProcessReadRequest(request, folder);
            } else {
                ProcessWriteRequest(request, folder);
            }
        }
    } catch (iol::Abort_t const&) {
        // The receiver wants no more.
    }
}

void Vftp_t::ProcessReadRequest(VftpRequest_t const& request, std::wstring const& folder) {
    bin::ifstream file;
    if (auto const path = ServedPath(folder, request.FileName()); path.IsKnown()) file.open(path.Value());
    // A refused name leaves the stream closed, so the other side gets the same error as for a file
    // that cannot be opened.
    if (!file.isopen()) return mLink.SendPacket(VftpError_t(ErrorType_t::CannotOpen));
    mLink.SendPacket(VftpReply_t(cMostServedPackets));
    SendFileData(file);
}

void Vftp_t::ProcessWriteRequest(VftpRequest_t const& request, std::wstring const& folder) {
    bin::ofstream file;
    auto const path = ServedPath(folder, request.FileName());
    if (path.IsKnown()) file.open(path.Value());
    if (!file.isopen()) return mLink.SendPacket(VftpError_t(ErrorType_t::CannotCreate));
    mLink.SendPacket(VftpReply_t(cMostServedPackets));
    // The file is open only if the path was known, so Value() may be called here.
    ReceiveFileData(file, path.Value(), cMostServedPackets);
}

void Vftp_t::SendFileData(bin::ifstream& file) {
    glo::Assert(dynamic_cast<iou::UsbLink_t*>(&mLink) != nullptr);
    std::array<std::uint8_t, cFullPacketSize> buffer{};
    // Starts as full so that the first pass gets by the check in the loop.
    std::uint32_t count = cFullPacketSize;
    // The end is noticed only by a read that runs into it. A file of 508 bytes therefore goes out
    // as 254, 254 and 0 bytes, and an empty file as one empty packet.
    for (std::uint8_t sequence = 0; !file.eof(); ++sequence) {
        // The last read was short though the file has not ended, so reading failed; a short packet
        // here would look like the end of the file.
        if (count != cFullPacketSize) throw VftpInternalError_t();
        count = file.read(reinterpret_cast<char*>(buffer.data()), cFullPacketSize).gcount();
        SendAndDrain(mLink, VftpData_t(sequence, std::span(buffer).first(count)), VftpError_t::mcId);
    }
}

void Vftp_t::ReceiveFileData(bin::ofstream& file, std::wstring const& path, std::uint32_t mostPackets) {
    VftpData_t data(cBeforeFirstSequence);
    std::uint32_t count = 0;
    // At least one packet is taken, whatever the limit. The loop ends on a short packet, a failed
    // write or the last packet allowed.
    do {
        data = GetNewData(data.sequence);
        file.write(data.bytes);
    } while (!file.fail() && data.bytes.size() >= cFullPacketSize && ++count < mostPackets);

    file.close();
    if (file.bad()) throw VftpLocalFileError_t(path);
}

// Repeats and frames of other ids are dropped, and gain the other side no time.
VftpData_t Vftp_t::GetNewData(std::uint8_t lastSequence) {
    auto const deadline = mLink.DeadlineAfter(mLink.Timeout());
    VftpData_t data(lastSequence);
    // AcceptFrame overwrites data, so a repeat of number 3 after 3 keeps the loop going and a 4
    // ends it.
    while (data.sequence == lastSequence) {
        iol::Frame_t const frame = mLink.GetFrameBefore(deadline);
        RaiseIfError(frame);
        if (frame.Id() == data.Id()) data.AcceptFrame(frame);
    }
    return data;
}

}  // namespace ioa
