// The packets and errors of VFTP, the transfer of whole files to and from a receiver.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "GLO_Exception.h"
#include "IOA_Packet.h"

namespace ioa {

// A receiver's folders are known by number.
enum class RootDir_t : std::uint16_t { Default = 0, Last = 5 };
enum class SubDir_t : std::uint16_t { First = 0, Last = 3, Default = 10 };

// A file on the receiver.
struct VftpFileSpec_t {
    RootDir_t root = RootDir_t::Default;
    SubDir_t subDir = SubDir_t::Default;
    std::wstring fileName;
};

struct VftpRequest_t : iol::FieldPacket_t<VftpRequest_t, 89> {
    enum class RequestType_t : std::uint16_t { Read, Write };  // As the requester sees it.

    explicit VftpRequest_t(RequestType_t givenType = RequestType_t::Read, VftpFileSpec_t givenFile = {})
        : type(givenType), file(std::move(givenFile)) {}

    static void Fields(auto& self, auto& io) {
        io.AtMost(self.type, RequestType_t::Write).AtMost(self.file.root, RootDir_t::Last);
        io.Checked(self.file.subDir, [](SubDir_t each) { return each <= SubDir_t::Last || each == SubDir_t::Default; });
        io(self.file.fileName);
    }

    std::wstring const& FileName() const { return file.fileName; }

    RequestType_t type;
    VftpFileSpec_t file;
};

// Grants a request. The value is the most data packets that its sender will give or take.
using VftpReply_t = Packet_t<91, std::uint32_t>;

struct VftpData_t : iol::FieldPacket_t<VftpData_t, 90> {
    explicit VftpData_t(std::uint8_t givenSequence = 0, std::span<std::uint8_t const> givenBytes = {})
        : sequence(givenSequence), bytes(givenBytes.begin(), givenBytes.end()) {}

    static void Fields(auto& self, auto& io) { io(self.sequence).Rest(self.bytes); }

    std::uint8_t sequence;
    std::vector<std::uint8_t> bytes;
};

struct VftpError_t : iol::FieldPacket_t<VftpError_t, 92> {
    enum class ErrorType_t : std::uint16_t { Unspecified = 0, CannotCreate = 1, CannotOpen = 2, Last = 5 };

    explicit VftpError_t(ErrorType_t givenType = ErrorType_t::Unspecified, std::wstring givenText = {})
        : type(givenType), text(std::move(givenText)) {}

    static void Fields(auto& self, auto& io) { io.AtMost(self.type, ErrorType_t::Last)(self.text); }

    ErrorType_t type;
    std::wstring text;
};

// Not a glo::CommunicationsError_t: the link is sound.
class VftpException_t : public glo::Exception_t {
public:
    using Exception_t::Exception_t;
};

// An answer that the protocol does not allow, or a local file that could not be read to its end.
class VftpInternalError_t : public VftpException_t {
public:
    explicit VftpInternalError_t(glo::Origin_t origin = {}) : VftpException_t({}, origin) {}
};

// The local file could not be opened or written.
class VftpLocalFileError_t : public VftpException_t {
public:
    explicit VftpLocalFileError_t(std::wstring path, glo::Origin_t origin = {})
        : VftpException_t({}, origin), mPath(std::move(path)) {}

    std::wstring const& Path() const { return mPath; }

private:
    std::wstring mPath;
};

// The other side sent an error packet.
class VftpTransferError_t : public VftpException_t {
public:
    explicit VftpTransferError_t(VftpError_t const& error, glo::Origin_t origin = {});

    VftpError_t::ErrorType_t Type() const { return mError.type; }
    std::wstring const& Text() const { return mError.text; }

private:
    VftpError_t mError;
};

}  // namespace ioa
