// What the database puts into its journal. An action holds the keys as they were stored, not as the caller spelled
// them.
#pragma once

#include <memory>
#include <tuple>

#include "VDB_Database.h"

namespace vdb {

// An action that is undone by calling an operation of the database with the values it holds.
template <auto Inverse, class... Values>
class UndoneBy_t final : public jnl::Action_t {
public:
    explicit UndoneBy_t(Database_t& database, Values const&... values) : mDatabase(database), mValues(values...) {}

    void Undo() const override {
        std::tuple<Values...> values = mValues;  // The route operations write to their keys.
        std::apply([this](Values&... arguments) { (mDatabase.*Inverse)(arguments...); }, values);
    }
    std::unique_ptr<Action_t> Clone() const override { return std::make_unique<UndoneBy_t>(*this); }

private:
    Database_t& mDatabase;
    std::tuple<Values...> mValues;
};

// Of two keys, the new one comes first.
using WptInsert_t = UndoneBy_t<&Database_t::wpt_erase, WaypointId_t>;
using WptErase_t = UndoneBy_t<&Database_t::wpt_insert, WaypointId_t, Waypoint_t>;
using WptUpdate_t = UndoneBy_t<&Database_t::wpt_update, WaypointId_t, Waypoint_t>;
using WptChangeKey_t = UndoneBy_t<&Database_t::wpt_change_key_check_all, WaypointId_t, WaypointId_t>;
using RteInsert_t = UndoneBy_t<&Database_t::rte_erase, RouteId_t>;
using RteErase_t = UndoneBy_t<&Database_t::rte_insert, RouteId_t, Route_t>;
using RteUpdate_t = UndoneBy_t<&Database_t::rte_update, RouteId_t, Route_t>;
using RteChangeKey_t = UndoneBy_t<&Database_t::rte_change_key, RouteId_t, RouteId_t>;
using TrkInsert_t = UndoneBy_t<&Database_t::trk_erase, TrackId_t>;
using TrkErase_t = UndoneBy_t<&Database_t::trk_insert, TrackId_t, Track_t>;
using TrkUpdate_t = UndoneBy_t<&Database_t::trk_update, TrackId_t, Track_t>;
using TrkChangeKey_t = UndoneBy_t<&Database_t::trk_change_key, TrackId_t, TrackId_t>;
using Rt0Insert_t = UndoneBy_t<&Database_t::rt0_erase>;
using Rt0Erase_t = UndoneBy_t<&Database_t::rt0_insert, Route0_t>;
using Rt0Update_t = UndoneBy_t<&Database_t::rt0_update, Route0_t>;
using MapInsert_t = UndoneBy_t<&Database_t::map_erase, Map_t>;
using MapErase_t = UndoneBy_t<&Database_t::map_insert, Map_t>;
using VolUpdate_t = UndoneBy_t<&Database_t::vol_update, Volume_t>;

// It is undone last, and so completes the transaction that the undoing itself has made.
class StartTransaction_t final : public jnl::Action_t {
public:
    explicit StartTransaction_t(Database_t& database) : mDatabase(database) {}

    void Undo() const override { mDatabase.transaction_complete(); }
    bool StopPlayback() const override { return true; }
    std::unique_ptr<Action_t> Clone() const override { return std::make_unique<StartTransaction_t>(*this); }

private:
    Database_t& mDatabase;
};

class TransactionComplete_t final : public jnl::Action_t {
public:
    void Undo() const override {}
    bool StartPlayback() const override { return true; }
    std::unique_ptr<Action_t> Clone() const override { return std::make_unique<TransactionComplete_t>(); }
};

}  // namespace vdb
