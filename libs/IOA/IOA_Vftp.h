#pragma once

#include <cstdint>
#include <string>

#include "IOA_VftpPackets.h"
#include "IOL_Link.h"

namespace bin {
class ifstream;
class ofstream;
}  // namespace bin

namespace ioa {

// Copies whole files: a request, its answer, and numbered data packets of 254 bytes. A shorter packet ends the file,
// as does the count in the answer; there is no end marker. Data are sent only over a USB link.
class Vftp_t {
public:
    explicit Vftp_t(iol::Link_t& link) : mLink(link) {}

    void Receive(VftpFileSpec_t const& source, std::wstring const& localPath);  // A failure leaves what came so far.
    void Send(VftpFileSpec_t const& destination, std::wstring const& localPath);

    // Lets the receiver read and write the plain files that lie directly in the folder. It returns when the receiver
    // objects to data, and raises glo::Terminate_t when the link's abort event is set.
    void Serve(std::wstring const& folder);

private:
    void ProcessReadRequest(VftpRequest_t const& request, std::wstring const& folder);
    void ProcessWriteRequest(VftpRequest_t const& request, std::wstring const& folder);
    void SendFileData(bin::ifstream& file);
    void ReceiveFileData(bin::ofstream& file, std::wstring const& path, std::uint32_t mostPackets);
    VftpData_t GetNewData(std::uint8_t lastSequence);

    iol::Link_t& mLink;
};

}  // namespace ioa
