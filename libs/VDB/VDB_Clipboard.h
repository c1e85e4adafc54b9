// Copying offers a whole document in the current data version and another in the previous one.
// Pasting takes the newer of those that are offered, and does nothing when there is none.
#pragma once

#include <string>

#include "AFX_Clipboard.h"
#include "DOC_Info.h"

namespace vdb {

class Database_t;
class Track_t;

std::wstring CreateClipFormatString(doc::Info_t const& info, std::wstring const& kind);  // "TALDEX VDB109 Track"

afx::ClipFormat_t DatabaseClipFormat(doc::Info_t const& info);
afx::ClipFormat_t WptVectorClipFormat(doc::Info_t const& info);
afx::ClipFormat_t TrackClipFormat(doc::Info_t const& info);

bool ClipboardHasData(afx::ClipFormat_t format);
bool ClipboardHasDatabaseData();
bool ClipboardHasWptVectorData();
bool ClipboardHasTrackData();

afx::OClipboard_t& operator<<(afx::OClipboard_t& clipboard, Database_t const& database);
afx::IClipboard_t& operator>>(afx::IClipboard_t& clipboard, Database_t& database);  // As Database_t::read().
afx::OClipboard_t& operator<<(afx::OClipboard_t& clipboard, Track_t const& track);
afx::IClipboard_t& operator>>(afx::IClipboard_t& clipboard, Track_t& track);

}  // namespace vdb
