/*
 * Keeps one process-wide map from flavour to bytes, which a writer clears and fills and a reader
 * copies when it opens.
 */
#include "AFX_Clipboard.h"

namespace afx {
namespace {

std::map<ClipFormat_t, IClipboard_t::Data_t>& Item() {
    static std::map<ClipFormat_t, IClipboard_t::Data_t> item;
    return item;
}

}  // namespace

ClipFormat_t RegisterClipboardFormatWrapper(std::wstring const& name) {
    static std::map<std::wstring, ClipFormat_t> formats;
    // The size is taken before the insertion, so new names get 0, 1, 2 and so on, while a known
    // name keeps its number.
    return formats.try_emplace(name, static_cast<ClipFormat_t>(formats.size())).first->second;
}

OClipboard_t::OClipboard_t() {
    Item().clear();
}

void OClipboard_t::CacheGlobalData(ClipFormat_t format, OClipData_t const& data) {
    Item()[format] = std::make_shared<std::string const>(data.Bytes());
}

// Copies the pointers, not the bytes; shared ownership keeps the bytes alive after a later writer
// clears the map.
IClipboard_t::IClipboard_t() : mItem(Item()) {}

IClipboard_t::Data_t IClipboard_t::GetGlobalData(ClipFormat_t format) const {
    return Contains(format) ? mItem.at(format) : nullptr;
}

void IClipBinary_t::BinaryData(bin::stringstream& stream) const {
    if (mData) stream.write(*mData);
}

}  // namespace afx
