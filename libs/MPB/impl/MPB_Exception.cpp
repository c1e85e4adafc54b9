/*
 * Turns reader status codes into exceptions whose text carries the code. MdbAssert is the gate
 * that status results pass through, and its kind decides which codes are let by.
 */
#include "MPB_Exception.h"

namespace mpl {
namespace {

std::wstring WithStatus(std::wstring const& message, int status) {
    return message + L"Error code: " + std::to_wstring(status) + L"\n";
}

}  // namespace

MdbException_t::MdbException_t(int status, std::wstring const& message, glo::Origin_t origin)
    : Exception_t(WithStatus(message, status), ErrString(static_cast<std::uint32_t>(status)), origin),
      mStatus(status) {}

SearchException_t::SearchException_t(int status, std::wstring const& text, glo::Origin_t origin)
    : MdbException_t(status, {}, origin) {
    // The base was given no message, so its error code line already stands before this one.
    AppendMessage(L"String: " + text + L"\n");
}

void MdbAssert(int status, MdbReturnCodes_t kind, std::uint32_t mapId, glo::Origin_t origin) {
    // Lenient throws for status 1 alone; EndAllowed lets 3 and 4 by as well as 0.
    if (kind == MdbReturnCodes_t::Lenient && status != 1) return;
    if (status == 0) return;
    if (kind == MdbReturnCodes_t::EndAllowed && (status == 3 || status == 4)) return;
    throw MdbException_t(status, mapId != 0 ? L"Map: " + std::to_wstring(mapId) + L"\n" : std::wstring(), origin);
}

}  // namespace mpl
