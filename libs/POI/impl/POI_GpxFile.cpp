// Of a GPX file only the waypoints count. Each becomes a point, with what its first link and its extension add.
#include <algorithm>
#include <array>
#include <atomic>
#include <charconv>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string_view>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "AFX_Message.h"
#include "FIL_File.h"
#include "GLO_Cast.h"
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
#include "POI_Symbol.h"
#include "Platform_File.h"
#include "Platform_FileSystem.h"
#include "Platform_Process.h"
#include "WIN_Exception.h"
#include "WIN_FoundFile.h"
#include "WIN_Path.h"
#include "XML_Document.h"
#include "XML_Parts.h"

namespace poi {
namespace {

using Extensions_t = std::span<xml::WildcardPtr_t const>;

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

// The farthest an alert can reach, as a VPI file holds it: metres in 16 bits.
constexpr double cFarthestAlert = UINT16_MAX;

bool IsAlertDistance(double metres) {
    return metres >= 0 && glo::Round(metres) <= cFarthestAlert;
}

// As short as it reads back: "-5", "70000.5".
std::wstring Shortest(double value) {
    std::array<char, 32> text{};
    char const* const begin = text.data();
    char const* const end = std::to_chars(text.data(), text.data() + text.size(), value).ptr;
    return {begin, end};  // Digits, signs and points.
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

// Where a link leads from. A relative one starts from the chosen folder, wherever the point file lies.
std::wstring LinkBase(std::wstring const& link) {
    return link.starts_with(L'/') ? L"/" : Registry().directory.Get();
}

// What a link names on the disk. win::FileError_t when a folder on the way cannot be listed to tell.
glo::Optional_t<std::wstring> ValidateRelativeLink(std::wstring const& link) {
    if (IsUrl(link) || win::PathComponents(link).empty()) return {};
    return win::FindPath(LinkBase(link), link);
}

// What a waypoint gets from the file that it links to, or from each file of a folder. Of bitmaps and of sounds the
// last one holds.
class Linked_t {
public:
    explicit Linked_t(SourceFile_t& file)
        : symbolId(file.traits.symbolId), soundId(file.traits.soundId), triggerType(file.triggerType), mFile(file) {}

    void Follow(std::wstring const& link) {
        glo::Optional_t<std::wstring> path;
        try {
            path = ValidateRelativeLink(link);
        } catch (win::FileError_t const& error) {  // Whether it is there at all is not known.
            std::wstring const linked = link.starts_with(L'/') ? link : win::JoinPath(LinkBase(link), link);
            mFile.leftOut.AskAboutSideFile(linked, CannotLookFor(error.Path(), error.SystemError(), linked, mFile.path),
                                           Omission_t::UnsoughtSideFile);
            return;
        }
        if (!path.IsKnown()) return;
        Add(path.Value());
        try {
            for (win::FoundFile_t entry(path.Value() + L"/*", win::FoundFile_t::Listing_t::Strict); entry.IsValid();
                 ++entry)
                Add(entry.Path());
        } catch (win::FileError_t const& error) {
            mFile.leftOut.AskAboutSideFile(
                path.Value(), L"The folder " + WithReason(path.Value(), error.SystemError()) +
                                  L" cannot be read, so the points of " + mFile.path + L" go without what it holds.");
        }
    }

    Id_t symbolId;
    Id_t soundId;
    AlertInfo_t::TriggerType_t triggerType;
    std::vector<std::wstring> images;

private:
    void Add(std::wstring const& path) {
        bool const isKnownKind = IsBitmapFile(path) || IsMp3File(path) || IsWavFile(path) || IsImageFile(path);
        if (!isKnownKind) return;
        platform::EntryKind_t const kind = platform::Inspect(path).kind;
        if (kind == platform::EntryKind_t::Other) return mFile.LeaveOutIrregular(path);
        if (kind != platform::EntryKind_t::File && kind != platform::EntryKind_t::Unknown) return;
        if (IsBitmapFile(path)) {  // Each is opened as it is added, and told about if it cannot be read.
            if (Id_t const id = mFile.AddSymbol(path); id.IsKnown()) symbolId = id;
        } else if (IsMp3File(path) || IsWavFile(path)) {
            if (Id_t const id = mFile.AddSound(path); id.IsKnown()) {
                soundId = id;
                triggerType = TriggerTypeOf(path);
            }
        } else if (IsImageFile(path) && mFile.IsReadable(path)) {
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

// What a waypoint makes of its point while the file is read: all that the waypoint alone decides. Its link is followed,
// and the point made, once the whole file is known to be valid, as only then may a point ask about its side files.
struct Draft_t {
    struct Rare_t {
        glo::Optional_t<std::wstring> link;
        POI_t::Details_t details;
        glo::Optional_t<double> badProximity;  // One that no alert can have, which is left out;
        std::wstring name;                     // then the waypoint's name, to tell of it.
    };

    String_t name;
    String_t comment;
    geo::Position_t position;
    glo::Optional_t<double> speed;
    glo::Optional_t<double> proximity;
    std::unique_ptr<Rare_t> rare;  // Null for a waypoint with neither a link nor details.
};

using Drafts_t = std::vector<std::deque<Draft_t>>;  // In the order of the parts of the file that hold them.

enum class Version_t { Gpx10, Gpx11 };

// Reads what the point needs straight from a waypoint's element, each text and each number once, and keeps nothing
// of the other members. It reads them as their classes do: a member is a child in the waypoint's namespace, and
// where only one may stand, the first counts. Extensions are read into their classes.
class WaypointReader_t {
public:
    WaypointReader_t(xml::IStream_t& stream, Version_t version, std::deque<Draft_t>& drafts)
        : mStream(stream), mVersion(version), mDrafts(drafts) {}

    void Read(xml::Node_t const& waypoint) {
        mWaypoint = &waypoint;
        for (Text_t* text : {&mName, &mComment, &mDescription, &mLink}) text->isKnown = false;
        mElevation = {};
        mHasExtensions = false;
        mExtensions.clear();
        waypoint.ForEachChild([this](xml::Node_t const& child) { ReadChild(child); });
        mDrafts.push_back(MakeDraft());
    }

private:
    struct Text_t {
        bool isKnown = false;
        std::wstring text;  // Keeps its room from one waypoint to the next.
    };

    void ReadChild(xml::Node_t const& child) {
        using enum Version_t;
        if (child.Namespace() != mWaypoint->Namespace()) {
            // In a valid document, only a child of another namespace can be an extension.
            if (mVersion == Gpx10 && mStream.FindFactory(child)) mExtensions.push_back(mStream.Wildcard(&child));
            return;
        }
        xml::XercesView_t const name = child.LocalName();
        if (name == u"name") {
            Take(child, mName);
        } else if (name == u"cmt") {
            Take(child, mComment);
        } else if (name == u"desc") {
            Take(child, mDescription);
        } else if (name == u"ele") {
            if (!mElevation.IsKnown()) mElevation = xml::Decimal_t(&child, mStream).Value();
        } else if (mVersion == Gpx10 && name == u"url") {
            Take(child, mLink);
        } else if (mVersion == Gpx11 && name == u"link" && !mLink.isKnown) {
            mLink = {true, gpx11::linkType(&child, mStream).href.Value()};
        } else if (mVersion == Gpx11 && name == u"extensions" && !std::exchange(mHasExtensions, true)) {
            mExtensions = gpx11::extensionsType(&child, mStream).any.Elements();
        }
    }

    static void Take(xml::Node_t const& child, Text_t& text) {
        if (std::exchange(text.isKnown, true)) return;
        xml::XercesToWide(child.Text(), text.text);
    }

    double Coordinate(xml::XercesView_t name) const {
        xml::Node_t const* const attribute = xml::FindAttributeByName(mWaypoint, name);
        if (!attribute) {
            throw xml::Exception_t(L"Error: \nMessage: element '" + xml::XercesToWide(mWaypoint->NodeName()) +
                                   L"' lacks '" + xml::XercesToWide(name) + L"'");
        }
        return xml::Decimal_t(attribute, mStream).Value();
    }

    Draft_t MakeDraft() const {
        geo::Position_t position;
        position.LatDegrees(Coordinate(u"lat"));
        position.LonDegrees(Coordinate(u"lon"));
        position.Alt(mElevation);

        LocationInfo_t info;
        auto proximity = WaypointExtension(mExtensions, info);
        glo::Optional_t<double> badProximity;
        if (proximity.IsKnown() && !IsAlertDistance(proximity.Value())) std::swap(proximity, badProximity);
        bool const hasDescription = mComment.isKnown && mDescription.isKnown;
        std::unique_ptr<Draft_t::Rare_t> rare;
        std::wstring_view name = mName.isKnown ? std::wstring_view(mName.text) : L"POI";
        if (mLink.isKnown || hasDescription || info.HasAddressInfo() || !info.numbers.empty() ||
            badProximity.IsKnown()) {
            rare = std::make_unique<Draft_t::Rare_t>();
            if (mLink.isKnown) rare->link = mLink.text;
            if (hasDescription) rare->details.description = mDescription.text;
            rare->details.locationInfo = std::move(info);
            if (badProximity.IsKnown()) rare->name = name;
            rare->badProximity = badProximity;
        }

        auto const speed = TakeSpeed(name);
        std::wstring_view const comment = mComment.isKnown       ? std::wstring_view(mComment.text)
                                          : mDescription.isKnown ? std::wstring_view(mDescription.text)
                                                                 : L"";
        return {String_t(name), String_t(comment), position, speed, proximity, std::move(rare)};
    }

    using LocationInfo_t = POI_t::LocationInfo_t;

    xml::IStream_t& mStream;
    Version_t const mVersion;
    std::deque<Draft_t>& mDrafts;
    xml::Node_t const* mWaypoint = nullptr;
    Text_t mName;
    Text_t mComment;
    Text_t mDescription;
    Text_t mLink;
    glo::Optional_t<double> mElevation;
    bool mHasExtensions = false;
    std::vector<xml::WildcardPtr_t> mExtensions;
};

void MakePoint(Draft_t& draft, glo::Encoding_t linkEncoding, SourceFile_t& file) {
    file.cancel.ThrowIfSet();
    Linked_t linked(file);
    POI_t::Details_t details;
    if (draft.rare && draft.rare->badProximity.IsKnown()) {
        afx::Tell(L"The waypoint \"" + draft.rare->name + L"\" of " + file.path + L" has the proximity " +
                  Shortest(draft.rare->badProximity.Value()) +
                  L", but an alert's distance is from 0 to 65,535 m. It is loaded as if it had no proximity.");
    }
    if (draft.rare) {
        if (draft.rare->link.IsKnown())
            linked.Follow(xml::DecodeUri(xml::String_t(draft.rare->link.Value()), linkEncoding));
        details = std::move(draft.rare->details);
    }
    details.media = std::move(linked.images);

    POI_t::Traits_t traits = file.traits;
    traits.symbolId = linked.symbolId;
    traits.alert = AlertOf(draft.speed, draft.proximity, linked, file.traits.alert);
    file.group.points.push_back(glo::MakeSmart<POI_t>(std::move(draft.name), draft.position, std::move(draft.comment),
                                                      file.traitsPool.Share(traits), std::move(details)));
}

template <class Root>
void ReadWaypoints(xml::Document_t const& document, Drafts_t& drafts, SourceFile_t& file) {
    glo::Encoding_t const encoding = document.Encoding().ValueOr(win::Utf8Encoding());
    Root const& root = document.Root().Make<Root>();
    bool const hasWaypoints = std::ranges::any_of(drafts, [](auto const& part) { return !part.empty(); });
    // Each draft is freed once its point is made, so that the two are not all held at once.
    for (std::deque<Draft_t>& part : drafts) {
        for (; !part.empty(); part.pop_front()) MakePoint(part.front(), encoding, file);
        if (drafts.size() > 1) platform::ReturnFreeMemory();  // Another thread's, which this one cannot reuse.
    }
    if (!hasWaypoints && !(root.rte.empty() && root.trk.empty())) {
        file.leftOut.Ask(Omission_t::File, L"The file " + file.path +
                                               L" holds routes or tracks but no waypoint, and of a GPX file only the "
                                               L"waypoints are read.");
    }
}

// The document, with its waypoints as drafts.
void ReadDocument(xml::IStream_t& stream, xml::Document_t& document, std::deque<Draft_t>& drafts) {
    WaypointReader_t gpx10(stream, Version_t::Gpx10, drafts);
    WaypointReader_t gpx11(stream, Version_t::Gpx11, drafts);
    stream.ReadEachInstead<&gpx10::Gpx_t::wpt>([&](xml::Node_t const& waypoint) { gpx10.Read(waypoint); });
    stream.ReadEachInstead<&gpx11::gpxType::wpt>([&](xml::Node_t const& waypoint) { gpx11.Read(waypoint); });
    document.Read(stream);
}

void ReadDocument(std::wstring const& path, xml::SharedNamespaces_t const& namespaces, xml::Document_t& document,
                  std::deque<Draft_t>& drafts) {
    xml::IFileStream_t stream(path, namespaces);
    ReadDocument(stream, document, drafts);
}

// All that a file alone tells of its points, which needs nothing of the load: whether it is XML, and if so its
// document and its waypoints as drafts, or why it is not GPX.
struct Reading_t {
    bool isXml = false;
    std::unique_ptr<xml::Document_t> document = std::make_unique<xml::Document_t>();
    Drafts_t drafts;  // The waypoints, which the document's root does not keep.
    std::wstring why = L"It is XML, but not GPX.";
    std::optional<SourceFile_t::Bitmap_t> bitmap;
};

// The bitmap named after the file, which the load mostly takes for its symbol.
void ReadOwnBitmap(std::wstring const& path, Reading_t& reading) {
    std::wstring const bitmap = OwnBitmapOf(path);
    if (!platform::MayBeFile(bitmap)) return;
    try {
        fil::File_t file(bitmap, fil::FileIntf_t::OpenFor_t::Read);
        std::wstring why;
        auto picture = ReadBitmap(file, bitmap, &why);
        reading.bitmap = {bitmap, std::move(picture), std::move(why)};
    } catch (std::exception const&) {  // The load tries again, and tells what went wrong.
    }
}

// Whether the first character that is not blank, after a byte-order mark, is "<".
bool BeginsWithMarkup(std::wstring const& path) {
    constexpr std::string_view cByteOrderMark = "\xEF\xBB\xBF";
    platform::File_t file;
    if (!file.Open(path, {.read = true})) return false;
    std::array<char, 4096> block{};
    for (std::uint64_t offset = 0;;) {
        auto const count = file.Read(offset, std::as_writable_bytes(std::span(block)));
        if (!count || *count == 0) return false;
        std::string_view bytes(block.data(), *count);
        if (offset == 0 && bytes.starts_with(cByteOrderMark)) bytes.remove_prefix(cByteOrderMark.size());
        if (std::size_t const first = bytes.find_first_not_of(" \t\r\n"); first != std::string_view::npos) {
            return bytes[first] == '<';
        }
        offset += *count;
    }
}

// The file read whole, once it is known to be XML or named as GPX.
Reading_t ReadWhole(std::wstring const& path) {
    Reading_t reading;
    try {
        // Most files have no foreign elements where GPX 1.0 allows them, and are checked faster without. A file that
        // fails so is read again by the full schemas, whose verdict and errors stand.
        try {
            ReadDocument(path, gpx::ClosedNamespaces(), *reading.document, reading.drafts.emplace_back());
        } catch (xml::Exception_t const&) {  // The document keeps no root.
            reading.drafts.clear();
            ReadDocument(path, gpx::AllNamespaces(), *reading.document, reading.drafts.emplace_back());
        }
    } catch (xml::Exception_t const& error) {
        reading.drafts.clear();
        if (auto const complaint = xml::XmlComplaint(path)) {
            // What begins as markup is XML that went wrong, such as a file cut short, and not a line of values.
            if (!BeginsWithMarkup(path)) return reading;
            reading.why = L"It is not well-formed XML:\n" + *complaint;
        } else {
            reading.why = L"It is not valid GPX 1.0 or 1.1:\n" + error.Message();
        }
    }
    reading.isXml = true;
    return reading;
}

// Makes the points of a file from what it alone tells.
bool UseReading(SourceFile_t& file, Reading_t reading) {
    if (!reading.isXml) return false;
    file.JoinGroup();  // Without a category, if there is none left.
    file.bitmapAhead = std::move(reading.bitmap);
    file.FindSymbol();
    xml::Document_t const& document = *reading.document;
    if (document.Root().Is<gpx10::Gpx_t>()) {
        ReadWaypoints<gpx10::Gpx_t>(document, reading.drafts, file);
    } else if (document.Root().Is<gpx11::gpxType>()) {
        ReadWaypoints<gpx11::gpxType>(document, reading.drafts, file);
    } else {
        file.leftOut.ReportInvalidFile(file.path, reading.why);
    }
    return true;
}

constexpr std::size_t cMostThreads = 8;
constexpr std::uint64_t cLeastPartBytes = 512 * 1024;  // A smaller part would hardly pay for its start.
constexpr std::size_t cMostFilesAhead = 32;
constexpr std::uint64_t cMostBytesAhead = 64 * 1024 * 1024;  // Of files read ahead, whose drafts take about as much.
// Ends each part but the last, so that its validity tells that a waypoint may follow its own last element.
constexpr std::string_view cClosingWaypoint = "<wpt lat='0' lon='0'/>";

}  // namespace

// Each thread takes the next part of a file that is being read, or else starts the next file, while the load is not
// too far behind. A long file is cut before waypoints and read in parts, each but the last closed by a waypoint of its
// own: the document is valid exactly when every part is, as in both versions of GPX the root's waypoints stand in one
// run of their own, and no schema constrains identities. Where anything goes wrong in a part, the whole file is read
// again, and gives the verdict and the errors.
class GpxFiles_t::Impl_t {
public:
    explicit Impl_t(std::vector<std::wstring> const& paths)
        : mFiles(paths.size()), mMostThreads(std::min(cMostThreads, platform::Processors())) {
        for (std::size_t index = 0; index < paths.size(); ++index) mFiles[index].path = paths[index];
        std::lock_guard const lock(mMutex);
        AddThreads(paths.size());
    }

    ~Impl_t() {
        {
            std::lock_guard const lock(mMutex);
            mIsStopping = true;
        }
        mWork.notify_all();
        mThreads.clear();  // Each ends once it has done what it is doing.
    }

    bool ReadNext(SourceFile_t& file) {
        std::unique_lock lock(mMutex);
        File_t& next = mFiles.at(mTaken);
        glo::Assert(next.path == file.path);
        while (!next.isDone) {
            if (!mThreads.empty()) {
                mIsLoadWaiting = true;
                mDone.wait(lock);
                mIsLoadWaiting = false;
            } else {
                bool const hasStepped = Step(lock);
                glo::Assert(hasStepped);
            }
        }
        ++mTaken;
        mBytesAhead -= next.size;
        // Idle threads are woken once there is room for several files, not for each.
        bool const hasRoom = mStarted + cMostFilesAhead / 2 <= mTaken + cMostFilesAhead ||
                             mBytesAhead < cMostBytesAhead / 2 || mStarted == mTaken;
        if (mIdle > 0 && hasRoom && CanStart()) mWork.notify_all();
        Reading_t reading = std::move(next.reading);
        std::exception_ptr const failure = std::exchange(next.failure, nullptr);
        int const lookError = next.lookError;
        lock.unlock();

        if (failure) std::rethrow_exception(failure);
        if (lookError != 0) {
            file.leftOut.Ask(Omission_t::File, Text(gcCannotRead, WithReason(file.path, lookError)));
            return true;
        }
        return UseReading(file, std::move(reading));
    }

private:
    struct Part_t {
        std::unique_ptr<xml::Document_t> document = std::make_unique<xml::Document_t>();
        std::deque<Draft_t> drafts;
        bool isRead = false;
    };

    struct File_t {
        std::wstring path;
        std::uint64_t size = 0;
        int lookError = 0;  // Why its size could not be looked at, which makes it a file that cannot be read.
        std::optional<xml::DocumentParts_t> parts;
        std::vector<Part_t> read;
        std::size_t partsLeft = 0;
        std::atomic<bool> hasFailed = false;  // A part has, so the others need not be read.
        bool isDone = false;
        Reading_t reading;
        std::exception_ptr failure;
    };

    // Up to `count` threads in all, as far as the processors go. Those that there are read everything; without any, the
    // load itself does. Under the lock.
    void AddThreads(std::size_t count) {
        try {
            while (!mIsStopping && mThreads.size() < std::min(count, mMostThreads)) {
                mThreads.emplace_back([this] { Work(); });
            }
        } catch (std::system_error const&) {
        }
    }

    bool CanStart() const {
        return mStarted < mFiles.size() &&
               (mStarted == mTaken || (mStarted < mTaken + cMostFilesAhead && mBytesAhead < cMostBytesAhead));
    }

    void Work() {
        std::unique_lock lock(mMutex);
        for (;;) {
            ++mIdle;
            mWork.wait(lock, [&] { return mIsStopping || !mParts.empty() || CanStart(); });
            --mIdle;
            if (mIsStopping) return;
            Step(lock);
        }
    }

    // Reads a part or starts a file, without the lock; false when there is nothing to do.
    bool Step(std::unique_lock<std::mutex>& lock) {
        if (!mParts.empty()) {
            auto const [index, part] = mParts.front();
            mParts.pop_front();
            lock.unlock();
            ReadPart(mFiles[index], part);
        } else if (CanStart()) {
            std::size_t const index = mStarted++;
            lock.unlock();
            Start(mFiles[index]);
        } else {
            return false;
        }
        lock.lock();
        return true;
    }

    void Start(File_t& file) {
        try {
            platform::EntryInfo_t const look = platform::Inspect(file.path);
            if (look.kind == platform::EntryKind_t::Unknown) {
                file.lookError = look.error;
                return Finish(file, {});
            }
            file.size = look.size;
            {
                std::lock_guard const lock(mMutex);
                mBytesAhead += file.size;
            }
            // A file that is named as GPX nearly always is, and reading it answers the question without a second
            // pass.
            if (!IsGpxFile(file.path) && !xml::IsXmlFile(file.path) && !BeginsWithMarkup(file.path)) {
                return Finish(file, {});
            }
            static xml::XercesView_t const cUris[] = {gpx10::gXmlNamespace, gpx11::gXmlNamespace};
            xml::DocumentParts_t::Shape_t const shape{
                .root = "gpx", .uris = cUris, .child = "wpt", .closing = cClosingWaypoint};
            file.parts = xml::DocumentParts_t::Cut(file.path, shape, std::min(cMostThreads, platform::Processors()),
                                                   cLeastPartBytes);
            if (!file.parts) return Finish(file, ReadWhole(file.path));

            file.read.resize(file.parts->Count());
            file.partsLeft = file.read.size();
            auto const index = static_cast<std::size_t>(&file - mFiles.data());
            std::lock_guard const lock(mMutex);
            for (std::size_t part = 1; part < file.read.size(); ++part) mParts.emplace_back(index, part);
            if (mParts.size() > mIdle) AddThreads(mThreads.size() + mParts.size() - mIdle);
        } catch (...) {
            return Fail(file);
        }
        mWork.notify_all();
        ReadPart(file, 0);
    }

    void ReadPart(File_t& file, std::size_t index) {
        Part_t& part = file.read[index];
        if (!file.hasFailed) {
            try {
                xml::IPartStream_t stream(*file.parts, index, gpx::ClosedNamespaces());
                ReadDocument(stream, *part.document, part.drafts);
                if (index + 1 < file.read.size()) part.drafts.pop_back();  // The part's closing waypoint.
                part.isRead = true;
            } catch (...) {
                file.hasFailed = true;
            }
        }
        {
            std::lock_guard const lock(mMutex);
            if (--file.partsLeft > 0) return;
        }

        // The last part to end puts them together.
        if (file.hasFailed) {
            file.read.clear();
            try {
                return Finish(file, ReadWhole(file.path));
            } catch (...) {
                return Fail(file);
            }
        }
        Reading_t reading{.isXml = true, .document = std::move(file.read.front().document)};
        for (Part_t& read : file.read) reading.drafts.push_back(std::move(read.drafts));
        file.read.clear();
        Finish(file, std::move(reading));
    }

    void Finish(File_t& file, Reading_t reading) {
        if (reading.isXml) ReadOwnBitmap(file.path, reading);
        {
            std::lock_guard const lock(mMutex);
            file.reading = std::move(reading);
            file.isDone = true;
            if (mIsLoadWaiting) mDone.notify_one();
        }
    }

    // As the load would have failed, once it comes to the file.
    void Fail(File_t& file) {
        {
            std::lock_guard const lock(mMutex);
            file.failure = std::current_exception();
            file.isDone = true;
            if (mIsLoadWaiting) mDone.notify_one();
        }
    }

    std::mutex mMutex;
    std::condition_variable mWork;  // For the threads: a part, or room to start a file.
    std::condition_variable mDone;  // For the load: a file is done.
    bool mIsLoadWaiting = false;
    std::size_t mIdle = 0;  // Threads that wait for work.
    std::vector<File_t> mFiles;
    std::deque<std::pair<std::size_t, std::size_t>> mParts;  // Waiting to be read: a file's index, a part's.
    std::size_t mStarted = 0;
    std::size_t mTaken = 0;
    std::uint64_t mBytesAhead = 0;  // Of the files started and not yet taken.
    bool mIsStopping = false;
    std::size_t const mMostThreads;
    std::vector<std::jthread> mThreads;  // Last, so that they end before the rest goes.
};

GpxFiles_t::GpxFiles_t(std::vector<std::wstring> const& paths) : mImpl(std::make_unique<Impl_t>(paths)) {}

GpxFiles_t::~GpxFiles_t() = default;

bool GpxFiles_t::ReadNext(SourceFile_t& file) {
    return mImpl->ReadNext(file);
}

}  // namespace poi
