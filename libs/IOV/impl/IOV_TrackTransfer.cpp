/*
 * Moves tracks between the receiver and the database under protocols A300, A301 and A302. On
 * receiving, Collect adds points to the current piece and has it saved whenever a new segment
 * begins, so one received track may become several stored ones. A300 has no headers, and its
 * pieces are numbered under a localized name; the other two go through TrackCollector_t, which
 * also keeps the pieces that the database refuses. On sending, each stored track goes out as one
 * segment.
 */
#include <limits>
#include <vector>

#include "IOV_Channel.h"
#include "IOV_Exception.h"
#include "IOV_Protocols.h"
#include "IOV_Transfer.h"
#include "VDB_Database.h"

namespace iov {
namespace {

using DataType_t = InvalidUserData_t::DataType_t;

constexpr Kind_t cTracks = {ioa::gcTransferTrksCmd, ioa::Phase_t::Tracks,
                            L"The maximum number of tracks and trackpoints that can be sent is 32,767.\n"
                            L"Please remove some tracks and trackpoints and try your transfer again."};

// Gives the number in a piece's name its three places, as in "Track 001".
constexpr std::size_t cPieceDigits = 3;

// A piece of a received track that could not be stored as it came.
struct BadTrack_t {
    // The name as it was received, from which Finish makes the mended one.
    std::string name;
    vdb::TrackId_t id;
    vdb::Track_t track;
};

vdb::Numbering_t Pieces(std::wstring const& name) {
    return {name + L' ', cPieceDigits};
}

// SendPoints advances the progress once for each point counted here, so the two must go through
// the same tracks.
std::size_t PointCount(vdb::Database_t const& database) {
    std::size_t count = 0;
    for (auto const& stored : database.Tracks()) count += stored.second.size();
    return count;
}

// Adds a point to the piece, after saving that if the point begins another. A point without a fix is dropped.
void Collect(TrackPoint_t const& record, vdb::Track_t& piece, auto const& save, DataType_t type,
             std::string const& name) {
    vdb::Trackpoint_t point;
    bool isNewSegment = false;
    try {
        record.ProduceVdbTrackPoint(point, isNewSegment);
    } catch (TrackPositionUnknown_t const& error) {
        if (error.IsNewSegment()) save();
        return;
    } catch (InvalidUserData_t const&) {
        // The record does not know which track it belongs to, so the error is raised again with
        // the caller's type and name.
        throw InvalidUserData_t(type, name);
    }
    // The piece is saved before the point is added, because a point that begins a segment belongs
    // to the next piece.
    if (isNewSegment) save();
    piece.push_back(point);
}

// Stores a piece of the track log, and empties it.
void SaveTrack(vdb::Track_t& piece, std::uint32_t& counter, vdb::Database_t& database) {
    // An empty piece returns before the counter rises. A log whose first point begins a segment
    // therefore still starts with number 1.
    if (piece.empty()) return;
    vdb::TrackId_t id(Pieces(win::Localized(TextId(L"Track"))).Name(++counter));
    // The number counts only the pieces of this transfer, so the name may be taken already by an
    // earlier one.
    database.trk_unique_key(id);
    database.trk_insert(id, piece);
    piece.clear();
}

// The first free one of "Name", "Name 001", "Name 002" and so on, going on from where the counter stands.
vdb::TrackId_t A301UniqueId(vdb::Database_t const& database, vdb::TrackId_t const& id, std::uint32_t& counter) {
    // Zero means that no piece of this track has been named yet. If "Hike" is free, the first
    // piece gets it and the second gets "Hike 001"; if it is taken, the first piece gets "Hike
    // 001" at once.
    if (counter == 0) {
        counter = 1;
        if (!database.Tracks().contains(id)) return id;
    }
    vdb::Numbering_t const pieces = Pieces(id.name.Str());
    counter = database.Tracks().FirstFreeNumber(pieces, counter, std::numeric_limits<std::uint32_t>::max());
    // The counter moves past the number just used, so the next search does not begin there again.
    // If 001 to 003 are taken, this piece gets 004 and the search goes on from 5.
    return vdb::TrackId_t(pieces.Name(counter++));
}

void SaveTrack3XX(ioa::Protocol_t protocol, vdb::TrackId_t id, std::uint32_t& counter, vdb::Track_t const& piece,
                  vdb::Database_t& database) {
    // Only A301 uses the counter. Otherwise the database makes the key unique. The id is a copy,
    // so the next piece starts again from the plain name and not from a numbered one.
    if (protocol == scProtocolA301) {
        id = A301UniqueId(database, id, counter);
    } else {
        database.trk_unique_key(id);
    }
    database.trk_insert(id, piece);
}

// Builds tracks from headers and points, and stores each piece as soon as it is whole.
class TrackCollector_t {
public:
    TrackCollector_t(ioa::Protocol_t protocol, vdb::Database_t& database) : mProtocol(protocol), mDatabase(database) {}

    void BeginTrack(TrackHeader_t const& header) {
        // The last piece of the previous track must be saved first, as the header is about to
        // overwrite name, id and piece.
        SavePiece();
        mCounter = 0;
        header.ProduceVdbTrack(mName, mId, mPiece);
    }

    void Append(TrackPoint_t const& record) {
        auto const save = [this] { SavePiece(); };
        Collect(record, mPiece, save, DataType_t::Track, mName);
    }

    // Must be called after the last point, since no further header or segment will cause that
    // piece to be saved.
    void Finish() {
        SavePiece();
        for (auto& [name, id, track] : mRefused) {
            id.name = MendedName(name);
            // Each refused piece starts again from its plain mended name. Under A301, two pieces
            // of one track become "Name" and "Name 001", because the second finds the first
            // already stored.
            mCounter = 0;
            SaveTrack3XX(mProtocol, id, mCounter, track, mDatabase);
        }
    }

private:
    void SavePiece() {
        if (mPiece.empty()) return;
        try {
            mId.name = ExactName(mName);
            SaveTrack3XX(mProtocol, mId, mCounter, mPiece, mDatabase);
        } catch (win::Error_t const&) {
            // The piece is copied here because it is emptied below in either case.
            mRefused.push_back({mName, mId, mPiece});
        }
        mPiece.clear();
    }

    ioa::Protocol_t mProtocol;
    vdb::Database_t& mDatabase;
    std::string mName;
    vdb::TrackId_t mId;
    vdb::Track_t mPiece;
    std::uint32_t mCounter = 0;
    std::vector<BadTrack_t> mRefused;
};

}  // namespace

void Channel_t::GetTracks(vdb::Database_t& database, ioa::Progress_t& progress) {
    CheckCommandProtocol();
    // The first listed protocol in this order is used, and nothing happens if none is listed.
    if (IsListed(scProtocolA300)) return ReceiveA300(database, progress);
    if (IsListed(scProtocolA301)) return ReceiveA301Or302(scProtocolA301, database, progress);
    if (IsListed(scProtocolA302)) return ReceiveA301Or302(scProtocolA302, database, progress);
}

void Channel_t::ReceiveA300(vdb::Database_t& database, ioa::Progress_t& progress) {
    auto const record = MakeA300Types();
    vdb::Track_t piece;
    std::uint32_t counter = 0;
    // The lambda refers to piece and counter, so Collect can have the piece stored without knowing
    // how it is named.
    auto const save = [&] { SaveTrack(piece, counter, database); };
    Receive(cTracks, progress, [&](std::uint32_t count) {
        for (; count > 0; --count, ++progress) {
            GetPacket(*record);
            Collect(*record, piece, save, DataType_t::TrackLog, {});
        }
        // The last piece has no new segment after it and has to be saved here.
        save();
    });
}

void Channel_t::ReceiveA301Or302(ioa::Protocol_t protocol, vdb::Database_t& database, ioa::Progress_t& progress) {
    TrackRecords_t const records = MakeA301Or302Types(protocol);
    TrackCollector_t collector(protocol, database);
    Receive(cTracks, progress, [&](std::uint32_t count) {
        // Points are not accepted before the first header, so each has a track to belong to.
        for (iol::Link_t::Packets_t awaited = {records.header.get()}; count > 0; --count, ++progress) {
            if (GetOneOf(awaited) == records.header.get()) {
                collector.BeginTrack(*records.header);
                awaited = {records.header.get(), records.point.get()};
            } else {
                collector.Append(*records.point);
            }
        }
        collector.Finish();
    });
}

void Channel_t::SendTracks(vdb::Database_t const& database, ioa::Progress_t& progress) {
    CheckCommandProtocol();
    if (IsListed(scProtocolA300)) return SendA300(database, progress);
    // A302 is not among the choices for sending, so a receiver that lists only that one is sent
    // nothing.
    if (IsListed(scProtocolA301)) return SendA301(database, progress);
}

void Channel_t::SendA300(vdb::Database_t const& database, ioa::Progress_t& progress) {
    auto const record = MakeA300Types();
    // There are no headers here, so the points alone make up the count.
    Send(cTracks, PointCount(database), progress, [&] {
        for (auto const& stored : database.Tracks()) SendPoints(stored.second, *record, progress);
    });
}

void Channel_t::SendA301(vdb::Database_t const& database, ioa::Progress_t& progress) {
    if (database.Tracks().empty()) return;
    TrackRecords_t const records = MakeA301Or302Types(scProtocolA301);
    // One header for each track plus the points: two tracks of 10 and 5 points make 17 records.
    Send(cTracks, database.Tracks().size() + PointCount(database), progress, [&] {
        for (auto const& [id, track] : database.Tracks()) {
            records.header->AcceptVdbTrack(id, track);
            SendPacket(*records.header);
            ++progress;
            SendPoints(track, *records.point, progress);
        }
    });
}

// To the receiver each of our tracks is one segment.
void Channel_t::SendPoints(vdb::Track_t const& track, TrackPoint_t& record, ioa::Progress_t& progress) {
    for (auto point = track.begin(); point != track.end(); ++point, ++progress) {
        // Only the first point carries the flag for a new segment. Under A300 this alone separates
        // one track from the next. The same record is filled again for each point.
        record.AcceptVdbTrackPoint(*point, point == track.begin());
        SendPacket(record);
    }
}

}  // namespace iov
