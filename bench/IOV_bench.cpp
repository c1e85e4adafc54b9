/*
 * Times sending waypoints to a simulated receiver and reading them back, with ten times the count
 * against a tenth. Work that grows in step with the count gives a ratio near 10, and quadratic
 * work one near 100, so the bar of 15 tells them apart.
 */
#include <string>

#include "IOV_Channel.h"
#include "Ratio.h"
#include "Test_UserData.h"
#include "Test_WithReceiver.h"
#include "VDB_Database.h"

namespace {

// The pauses would hide the work.
struct RestlessChannel_t : iov::Channel_t {
    using Channel_t::Channel_t;
    void DelayForUnit() override {}
};

double SendAndReceive(int count) {
    vdb::Database_t sent(vdb::Name_t(L"Point"), 10);
    // Copied while still empty, so whatever it holds at the end came back over the channel.
    vdb::Database_t received = sent;
    for (int index = 0; index < count; ++index) {
        // The index makes each key distinct, and the size check after the run relies on that.
        vdb::WaypointId_t const key(vdb::Name_t(L"Point " + std::to_wstring(index)));
        sent.wpt_insert(key, vdb::Waypoint_t({index * 1000, index * -2000, 120.0}, L"On the ridge"));
    }

    test::WithReceiver_t bus;
    test::UserData_t memory(bus.receiver);
    bus.receiver.capabilities = "A010 A100 D110";
    RestlessChannel_t channel(bus.Link());
    ioa::Progress_t progress;
    double const seconds = bench::Seconds([&] {
        channel.SendAllWaypoints(sent, progress);
        channel.GetAllWaypoints(received, progress);
    });
    glo::Assert(received.Waypoints().size() == sent.Waypoints().size());
    return seconds;
}

void MostWaypointsAgainstATenth(benchmark::State& state) {
    bench::Compare(
        state, 15, [] { return bench::OnAColdHeap(SendAndReceive, 32'767); },
        [] { return bench::OnAColdHeap(SendAndReceive, 3'277); });
}
BENCHMARK(MostWaypointsAgainstATenth)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

}  // namespace
