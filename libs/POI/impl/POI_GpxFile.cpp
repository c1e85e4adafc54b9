// Of a GPX file only the waypoints count. Each becomes a point, with what its first link and its extension add.
#include <algorithm>
#include <span>
#include <utility>

#include "GPX_Extensions2.h"
#include "GPX_Extensions3.h"
#include "GPX_Gpx10.h"
#include "GPX_Gpx11.h"
#include "GPX_Namespaces.h"
#include "POI_AlertRules.h"
#include "POI_FileKind.h"
#include "POI_Messages.h"
#include "POI_Registry.h"
#include "POI_SourceFile.h"
#include "Platform_FileSystem.h"
#include "WIN_Exception.h"
#include "WIN_FoundFile.h"
#include "WIN_Path.h"
#include "XML_Document.h"

namespace poi {
namespace {

using Extensions_t = std::span<xml::WildcardPtr_t const>;

// The two versions differ only in where they keep these.
xml::String_t const* FirstLink(gpx10::Wpt_t const& waypoint) {
    return waypoint.url.IsKnown() ? &waypoint.url.Value() : nullptr;
}

xml::String_t const* FirstLink(gpx11::wptType const& waypoint) {
    return waypoint.link.empty() ? nullptr : &waypoint.link.front().href;
}

Extensions_t GetExtension(gpx10::Wpt_t const& waypoint) {
    return waypoint.any.Elements();
}

Extensions_t GetExtension(gpx11::wptType const& waypoint) {
    return waypoint.extensions.IsKnown() ? waypoint.extensions.Value().any.Elements() : Extensions_t();
}

template <class Extension>
Extension const* FindExtension(Extensions_t extensions) {
    auto const found = std::ranges::find_if(extensions, &xml::WildcardPtr_t::Is<Extension>);
    return found == extensions.end() ? nullptr : &found->template Make<Extension>();
}

template <class T>
glo::Optional_t<typename T::Value_t> Plain(xml::Optional_t<T> const& member) {
    if (!member.IsKnown()) return {};
    return member.Value().Value();
}

POI_t::LocationInfo_t LocationInfoOf(gpxx3::WaypointExtension_t const& extension) {
    POI_t::LocationInfo_t info;
    for (gpxx3::PhoneNumber_t const& number : extension.phoneNumber)
        info.numbers.push_back({number.Value(), Plain(number.category)});
    if (!extension.address.IsKnown()) return info;

    gpxx3::Address_t const& address = extension.address.Value();
    for (xml::String_t const& line : address.streetAddress) info.street += line.Value() + L'\n';
    if (!info.street.empty()) info.street.pop_back();
    info.city = xml::ValueOr(address.city, L"");
    info.state = xml::ValueOr(address.state, L"");
    info.country = xml::ValueOr(address.country, L"");
    info.postalCode = xml::ValueOr(address.postalCode, L"");
    return info;
}

// Gives the proximity distance. Version 3 goes before version 2, which has nothing else.
glo::Optional_t<double> WaypointExtension(Extensions_t extensions, POI_t::LocationInfo_t& info) {
    if (auto const* const extension = FindExtension<gpxx3::WaypointExtension_t>(extensions)) {
        info = LocationInfoOf(*extension);
        return Plain(extension->proximity);
    }
    if (auto const* const extension = FindExtension<gpxx2::WaypointExtension_t>(extensions))
        return Plain(extension->proximity);
    return {};
}

// A web address, such as "https://a.example/x.jpg", which no file on the disk answers to: a scheme, then "//".
bool IsUrl(std::wstring_view link) {
    auto const isLetter = [](wchar_t c) { return (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z'); };
    auto const isSchemeCharacter = [&](wchar_t c) {
        return isLetter(c) || (c >= L'0' && c <= L'9') || c == L'+' || c == L'-' || c == L'.';
    };
    std::size_t const colon = link.find(L"://");
    return colon != std::wstring_view::npos && colon > 0 && isLetter(link.front()) &&
           std::all_of(link.begin(), link.begin() + static_cast<std::ptrdiff_t>(colon), isSchemeCharacter);
}

// What a link names on the disk. A relative one starts from the chosen folder, wherever the point file lies.
glo::Optional_t<std::wstring> ValidateRelativeLink(std::wstring const& link) {
    if (IsUrl(link) || win::PathComponents(link).empty()) return {};
    return win::FindPath(link.starts_with(L'/') ? L"/" : Registry().directory.Get(), link);
}

// What a waypoint gets from the file that it links to, or from each file of a folder. Of bitmaps and of sounds the
// last one holds.
class Linked_t {
public:
    explicit Linked_t(SourceFile_t& file)
        : symbolId(file.traits.symbolId), soundId(file.traits.soundId), triggerType(file.triggerType), mFile(file) {}

    void Follow(std::wstring const& link) {
        auto const path = ValidateRelativeLink(link);
        if (!path.IsKnown()) return;
        Add(path.Value());
        try {
            for (win::FoundFile_t entry(path.Value() + L"/*", win::FoundFile_t::Listing_t::Strict); entry.IsValid();
                 ++entry)
                Add(entry.Path());
        } catch (win::FileError_t const&) {
            mFile.leftOut.AskAboutSideFile(path.Value(), L"The folder " + path.Value() +
                                                             L" cannot be read, so the points of " + mFile.path +
                                                             L" go without what it holds.");
        }
    }

    Id_t symbolId;
    Id_t soundId;
    AlertInfo_t::TriggerType_t triggerType;
    std::vector<std::wstring> images;

private:
    void Add(std::wstring const& path) {
        bool const isKnownKind = IsBitmapFile(path) || IsMp3File(path) || IsWavFile(path) || IsImageFile(path);
        if (!isKnownKind || !platform::IsFile(path)) return;
        if (!IsBitmapFile(path) && !mFile.IsReadable(path)) return;  // A bitmap's is tested as it is added.
        GroupDraft_t& group = mFile.group;
        if (IsBitmapFile(path)) {
            if (Id_t const id = mFile.AddSymbol(path); id.IsKnown()) symbolId = id;
        } else if (IsMp3File(path) || IsWavFile(path)) {
            soundId = IsMp3File(path) ? group.AddAudioFile(path) : group.AddWavFile(path, mFile.incompatibleWavFiles);
            triggerType = TriggerTypeOf(path);
        } else if (IsImageFile(path)) {
            images.push_back(path);
        }
    }

    SourceFile_t& mFile;
};

// A speed in the name, a proximity distance or a tour gives a waypoint an alert of its own.
glo::Optional_t<AlertInfo_t> AlertOf(glo::Optional_t<double> speed, glo::Optional_t<double> proximity,
                                     Linked_t const& linked, glo::Optional_t<AlertInfo_t> const& fileAlert) {
    if (!speed.IsKnown() && !proximity.IsKnown() && linked.triggerType != AlertInfo_t::TriggerType_t::Ramblecue)
        return fileAlert;
    AlertInfo_t const basis = speed.IsKnown() ? AlertInfo_t{GetCameraDist(speed.Value()), speed.Value()}
                                              : fileAlert.ValueOr({.distance = GetDefaultDist()});
    return AlertInfo_t{proximity.ValueOr(basis.distance), basis.speed, linked.soundId, linked.triggerType};
}

std::wstring_view TextOr(xml::Optional_t<xml::String_t> const& member, std::wstring_view fallback) {
    return member.IsKnown() ? member.Value().Value() : fallback;
}

template <class Waypoint>
void ReadGpxWaypoint(Waypoint const& waypoint, glo::Encoding_t linkEncoding, SourceFile_t& file) {
    file.cancel.ThrowIfSet();
    geo::Position_t position;
    position.LatDegrees(waypoint.lat.Value());
    position.LonDegrees(waypoint.lon.Value());
    position.Alt(Plain(waypoint.ele));

    Linked_t linked(file);
    if (xml::String_t const* const link = FirstLink(waypoint)) linked.Follow(xml::DecodeUri(*link, linkEncoding));

    POI_t::Details_t details{.media = std::move(linked.images)};
    if (waypoint.cmt.IsKnown()) details.description = Plain(waypoint.desc);
    auto const proximity = WaypointExtension(GetExtension(waypoint), details.locationInfo);

    std::wstring_view name = TextOr(waypoint.name, L"POI");
    POI_t::Traits_t traits = file.traits;
    traits.symbolId = linked.symbolId;
    traits.alert = AlertOf(TakeSpeed(name), proximity, linked, file.traits.alert);

    std::wstring_view const comment = TextOr(waypoint.cmt, TextOr(waypoint.desc, L""));
    file.group.points.push_back(
        glo::MakeSmart<POI_t>(name, position, comment, file.traitsPool.Share(traits), std::move(details)));
}

template <class Root>
void ReadWaypoints(xml::Document_t& document, SourceFile_t& file) {
    glo::Encoding_t const encoding = document.Encoding().ValueOr(win::Utf8Encoding());
    Root& root = document.Root().Make<Root>();
    bool const hasWaypoints = !root.wpt.empty();
    // Each waypoint is freed once its point is made, so that the two are not all held at once.
    root.wpt.Consume([&](auto const& waypoint) { ReadGpxWaypoint(waypoint, encoding, file); });
    if (!hasWaypoints && !(root.rte.empty() && root.trk.empty())) {
        file.leftOut.Ask(Omission_t::File, L"The file " + file.path +
                                               L" holds routes or tracks but no waypoint, and of a GPX file only the "
                                               L"waypoints are read.");
    }
}

}  // namespace

bool ReadGpxFile(SourceFile_t& file) {
    // A file that is named as GPX nearly always is, and reading it answers the question without a second pass.
    if (!IsGpxFile(file.path) && !xml::IsXmlFile(file.path)) return false;
    xml::Document_t document;
    std::wstring why = L"It is XML, but not GPX.";
    try {
        xml::IFileStream_t stream(file.path, gpx::AllNamespaces());
        document.Read(stream);
    } catch (xml::Exception_t const& error) {
        if (!xml::IsXmlFile(file.path)) return false;
        why = L"It is not valid GPX 1.0 or 1.1:\n" + error.Message();
    }

    file.JoinGroup();  // Without a category, if there is none left.
    file.FindSymbol();
    if (document.Root().Is<gpx10::Gpx_t>()) {
        ReadWaypoints<gpx10::Gpx_t>(document, file);
    } else if (document.Root().Is<gpx11::gpxType>()) {
        ReadWaypoints<gpx11::gpxType>(document, file);
    } else {
        file.leftOut.ReportInvalidFile(file.path, why);
    }
    return true;
}

}  // namespace poi
