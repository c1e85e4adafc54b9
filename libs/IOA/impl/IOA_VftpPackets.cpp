/*
 * Builds the message of a transfer error from its type and text, and keeps the error packet in the
 * exception for the catcher.
 */
#include "IOA_VftpPackets.h"

namespace ioa {
namespace {

std::wstring Describe(VftpError_t const& error) {
    std::wstring const code = L"Code: " + std::to_wstring(static_cast<int>(error.type));
    // Type 2 with the text "full" gives "Code: 2, full", and without a text "Code: 2".
    return error.text.empty() ? code : code + L", " + error.text;
}

}  // namespace

VftpTransferError_t::VftpTransferError_t(VftpError_t const& error, glo::Origin_t origin)
    : VftpException_t(Describe(error), origin), mError(error) {}

}  // namespace ioa
