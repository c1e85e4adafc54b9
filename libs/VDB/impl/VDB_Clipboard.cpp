/*
 * Puts databases and tracks on the clipboard and reads them back, with a separate clipboard format
 * for each document version. Copy writes the object once for each entry of cVersions, and Paste
 * reads the first of these formats that has data. The format name carries the data version, so a
 * program that knows only the previous version still finds data it can read.
 */
#include "VDB_Clipboard.h"

#include <algorithm>
#include <array>

#include "GLO_StringReplace.h"
#include "VDB_Database.h"
#include "VDB_DocInfo.h"

namespace vdb {
namespace {

using FormatOf_t = afx::ClipFormat_t(doc::Info_t const&);

// The order is the order of preference: Paste tries the current version before the previous one.
constexpr std::array cVersions = {DocInfo, PreviousInfo};

bool IsOffered(FormatOf_t formatOf) {
    return std::ranges::any_of(cVersions, [&](auto info) { return ClipboardHasData(formatOf(info())); });
}

// Each version gets a fresh stream and its own doc::Output_t, because what is written can depend
// on the data version in the info.
afx::OClipboard_t& Copy(afx::OClipboard_t& clipboard, FormatOf_t formatOf, auto write) {
    for (auto const info : cVersions) {
        bin::stringstream bytes;
        doc::Output_t out(info(), bytes);
        write(out);
        clipboard.CacheGlobalData(formatOf(info()), afx::OClipBinary_t(bytes.str()));
    }
    return clipboard;
}

afx::IClipboard_t& Paste(afx::IClipboard_t& clipboard, FormatOf_t formatOf, auto& target) {
    for (auto const info : cVersions) {
        afx::IClipBinary_t const data(clipboard, formatOf(info()));
        if (!data.HasData()) continue;
        bin::stringstream bytes;
        data.BinaryData(bytes);
        doc::Input_t in(bytes);
        in >> target;
        // One version is enough: going on would read the previous version over the current one.
        break;
    }
    return clipboard;
}

}  // namespace

// For the kind Track, DocInfo gives a name that ends in "VDB109 Track" and PreviousInfo one that
// ends in "VDB108 Track". Programs exchange data only if they register the same name, so the text
// must stay as it is.
std::wstring CreateClipFormatString(doc::Info_t const& info, std::wstring const& kind) {
    return glo::StringReplaceCopy(L"TALDEX VDB%1$@ %2$@", {std::to_wstring(info.AppDataVersion().Value()), kind});
}

afx::ClipFormat_t DatabaseClipFormat(doc::Info_t const& info) {
    return afx::RegisterClipboardFormatWrapper(CreateClipFormatString(info, L"Database"));
}

afx::ClipFormat_t WptVectorClipFormat(doc::Info_t const& info) {
    return afx::RegisterClipboardFormatWrapper(CreateClipFormatString(info, L"Waypoints"));
}

afx::ClipFormat_t TrackClipFormat(doc::Info_t const& info) {
    return afx::RegisterClipboardFormatWrapper(CreateClipFormatString(info, L"Track"));
}

bool ClipboardHasData(afx::ClipFormat_t format) {
    return afx::IClipboard_t().Contains(format);
}

bool ClipboardHasDatabaseData() {
    return IsOffered(DatabaseClipFormat);
}

bool ClipboardHasWptVectorData() {
    return IsOffered(WptVectorClipFormat);
}

bool ClipboardHasTrackData() {
    return IsOffered(TrackClipFormat);
}

afx::OClipboard_t& operator<<(afx::OClipboard_t& clipboard, Database_t const& database) {
    return Copy(clipboard, DatabaseClipFormat, [&](doc::Output_t& out) { database.write(out); });
}

afx::IClipboard_t& operator>>(afx::IClipboard_t& clipboard, Database_t& database) {
    return Paste(clipboard, DatabaseClipFormat, database);
}

afx::OClipboard_t& operator<<(afx::OClipboard_t& clipboard, Track_t const& track) {
    return Copy(clipboard, TrackClipFormat, [&](doc::Output_t& out) { out << track; });
}

afx::IClipboard_t& operator>>(afx::IClipboard_t& clipboard, Track_t& track) {
    return Paste(clipboard, TrackClipFormat, track);
}

}  // namespace vdb
