/*
 * Checks tracks, whose points are kept in segments of at most 100. A segment after the first
 * begins with a copy of the last point of the one before, here called its seed. ExpectTrack holds
 * these rules, and tests of editing and reduction call it after their changes. Random edits are
 * compared with a plain vector, and the reduction to a target number of points with a recursive
 * reference. Ranges end before their last iterator, except for DouglasFilter, which is given the
 * last point itself.
 */
#include <algorithm>
#include <cmath>
#include <limits>
#include <random>

#include <sys/resource.h>

#include "THR_Progress.h"
#include "VDB_Testing.h"

namespace vdb {
namespace {

using Positions_t = std::vector<geo::Position_t>;
using Sizes_t = std::vector<std::size_t>;

// Eastward, ten metres and one second apart.
Track_t Straight(int count, double north = 0) {
    Track_t track;
    for (int i = 0; i < count; ++i) track.push_back({At(north, 10.0 * i), glo::Time_t(i)});
    return track;
}

Positions_t PositionsOf(Track_t const& track) {
    Positions_t positions;
    for (Trackpoint_t const& point : track) positions.push_back(point.position);
    return positions;
}

Sizes_t SizesOf(Track_t const& track) {
    Sizes_t sizes;
    for (TrackSegment_t const& segment : track.Segments()) sizes.push_back(segment.size());
    return sizes;
}

// A point shared by two segments counts once in the index, and an index of size() gives the end.
Track_t::iterator Nth(Track_t& track, std::size_t index) {
    return std::next(track.begin(), index);
}

// The track has these points in both directions, sound segments, and the statistics of its points.
void ExpectTrack(Track_t const& track, Positions_t const& expected) {
    ASSERT_EQ(PositionsOf(track), expected);
    ASSERT_EQ(track.size(), expected.size());
    auto backward = track.end();
    ASSERT_TRUE(std::all_of(expected.rbegin(), expected.rend(), [&](auto at) { return (--backward)->position == at; }));

    Trackpoint_t const* seed = nullptr;
    for (TrackSegment_t const& segment : track.Segments()) {
        // A later segment needs a point of its own beside the seed, hence at least 2.
        ASSERT_TRUE(segment.size() >= (seed ? 2U : 1U) && segment.size() <= 100);
        ASSERT_TRUE(!seed || segment.front() == *seed);
        ASSERT_EQ(segment.Stats().pointCount, segment.size());
        seed = &segment.back();
    }
    EXPECT_NEAR(track.Stats().distance, geo::Polyline_t(expected.begin(), expected.end()).length(), 1e-3);
}

void Reduce(Track_t& track, std::uint32_t target) {
    auto const count = static_cast<std::uint32_t>(track.size());
    thr::Progress_t progress(count);
    track.DouglasFilter(track.begin(), std::prev(track.end()), target, progress, {});
    // Progress counts the points removed, but with the target 2 nothing is reported although the
    // points between the ends go.
    EXPECT_EQ(progress.Completed(), target == 2 ? 0 : count - track.size());
}

TEST(Track, GrowsInSegmentsThatShareAPoint) {
    Track_t track = Straight(250);
    EXPECT_EQ(SizesOf(track), (Sizes_t{100, 100, 52}));
    EXPECT_NEAR(track.Stats().distance, 2490, 0.1);
    EXPECT_EQ(track.Stats().timeSpan.Value().Seconds(), 249);
    EXPECT_EQ(track.Stats().lastPoint.Value().position, At(0, 2490));
    EXPECT_FALSE(TrackOf({At(0, 0), At(0, 1)}).Stats().timeSpan.IsKnown());

    for (auto const& [first, last] : {std::pair(3, 8), {99, 100}, {50, 220}, {120, 250}, {0, 250}, {7, 7}}) {
        auto const stats = track.Stats(Nth(track, first), Nth(track, last));
        EXPECT_EQ(stats.pointCount, last - first);
        // The step to the point at last counts, but that point does not: 3 to 8 has 5 points and 5
        // seconds. The end has no such step, so 120 to 250 has 130 points but 129 seconds.
        EXPECT_EQ(stats.timeSpan.ValueOr({}).Seconds(), std::min(last, 249) - first);
        EXPECT_EQ(Track_t::InOrder(Nth(track, first), Nth(track, last)), first < last && last < 250);
        EXPECT_FALSE(Track_t::InOrder(Nth(track, last), Nth(track, first)));
    }
}

TEST(Track, MeasuresTheAreaThatItEncloses) {
    EXPECT_EQ(Track_t().Stats().Area(), 0);
    EXPECT_NEAR(TrackOf({At(0, 500), At(0, 600), At(100, 600), At(100, 500)}).Stats().Area(), 10000, 5);

    // Both latitudes are the pole's, whose sum does not fit 32 bits.
    EXPECT_NEAR(TrackOf({{geo::gcMaxLat, 0}, {geo::gcMaxLat, 1000}}).Stats().Area(), 0, 1e-6);
}

TEST(TrackSegment, KeepsItsStatisticsThroughEveryEdit) {
    TrackSegment_t segment({At(0, 10)});
    TrackSegment_t other({At(0, 70)});
    segment.push_front({At(0, 0)});
    segment.push_back({At(0, 30)});
    EXPECT_NEAR(segment.Stats().distance, 30, 0.1);
    EXPECT_EQ(segment.Stats().firstPoint.Value().position, At(0, 0));
    segment.splice(segment.end(), other);
    segment.pop_front();
    // The points are now at 10, 30 and 70 m, so the distance must include the 40 m step across the
    // join.
    EXPECT_NEAR(segment.Stats().distance, 60, 0.1);
    EXPECT_EQ(std::pair(segment.Stats().pointCount, other.Stats().pointCount), std::pair(3U, 0U));
}

TEST(Track, EachDataVersionHasItsFields) {
    Track_t track;
    track.display = false;
    track.color = Color_t{3};
    track.links = {L"k"};
    track.push_back({{1, 2}, glo::Time_t(5), 1.0, 2.0});
    for (std::uint16_t version = 105; version <= 109; ++version) {
        ExpectStoredAs(track,
                       Hex("00 03 00*3  01 00*3  01 00*3 02 00*3 00  01 05 00*3  01 00*6 f0 3f") +
                           From(106, version, "01 00*7 40") + From(109, version, "01 00*3") +
                           From(106, version, "'k' 00"),
                       Version(version));
    }
    ASSERT_TRUE(ReadInto(track, Written(Straight(101))));
    EXPECT_EQ(SizesOf(track), (Sizes_t{100, 2}));
    EXPECT_TRUE(track.FuzzyEquals(Straight(101, 2)));
    EXPECT_FALSE(track.FuzzyEquals(Straight(101, 4)));
}

TEST(TrackEditing, SegmentsAreRefilledOnlyWhenFarOffTheirSize) {
    struct {
        int count;
        int first;
        int last;
        Sizes_t sizes;
    } const cases[] = {
        {199, 110, 120, {100, 90}}, {250, 110, 170, {100, 91}}, {250, 199, 250, {100, 100}}, {250, 0, 250, {}}};
    // In the first case the second segment shrinks to 90 and is left alone. In the second it
    // shrinks to 40 and merges with the last 52 into 91, as the shared point was in both. In the
    // third the last segment would be a bare seed, so it goes.
    for (auto const& [count, first, last, sizes] : cases) {
        Track_t track = Straight(count);
        track.erase(Nth(track, first), Nth(track, last));
        EXPECT_EQ(SizesOf(track), sizes);
    }

    Track_t track = Straight(199);
    Track_t one = Straight(1);
    track.splice(track.begin(), one, one.begin(), one.end());
    EXPECT_EQ(SizesOf(track), (Sizes_t{100, 100, 2}));
}

TEST(TrackEditing, AgreesWithAPlainVector) {
    std::mt19937 random(1);
    Track_t tracks[2];
    Positions_t models[2];
    std::int32_t serial = 0;

    // Half of the places are at or next to the end of a segment.
    auto const place = [&](Track_t const& track) {
        if (random() % 2 == 0) return random() % (track.size() + 1);
        std::size_t index = 0;
        for (std::size_t const size : SizesOf(track)) {
            // Adding one less than the size keeps a shared point from counting twice: sizes of
            // 100, 100 and 52 give 99, 198 and 249. Up to 2 is added below to land just past the
            // seam as well.
            index += size - 1;
            if (random() % 2 == 0) break;
        }
        return std::min(index + random() % 3, track.size());
    };

    // A failed ASSERT in ExpectTrack leaves just that function, so the loop has to stop by itself.
    for (int step = 0; step < 600 && !HasFailure(); ++step) {
        std::size_t const from = random() % 2;
        Track_t& track = tracks[from];
        Positions_t& model = models[from];
        for (std::size_t more = model.size() < 150 ? random() % 300 : 0; more > 0; --more) {
            track.push_back({model.emplace_back(serial % 7, serial)});
            ++serial;
        }

        // With the braces, minmax returns values; given two temporaries directly, it would return
        // references that dangle.
        auto const [first, last] = std::minmax({place(track), place(track)});
        Positions_t const stretch(model.begin() + first, model.begin() + last);
        model.erase(model.begin() + first, model.begin() + last);
        if (auto const kind = random() % 4; kind < 2) {
            auto const edit = kind == 0 ? &Track_t::erase : &Track_t::ErasePoints;
            auto const following = (track.*edit)(Nth(track, first), Nth(track, last));
            ASSERT_TRUE(following == Nth(track, first));
        } else {
            std::size_t const to = random() % 2;
            std::size_t const at = place(tracks[to]);
            bool const isWithin = to == from && at > first && at < last;
            tracks[to].splice(Nth(tracks[to], isWithin ? last : at), track, Nth(track, first), Nth(track, last));
            // The model has already lost the stretch, so a place behind it moves down: with 10 to
            // 20 taken out, 30 becomes 20, and 15, treated as 20, becomes 10.
            std::size_t const index = to != from || at <= first ? at : std::max(at, last) - stretch.size();
            models[to].insert(models[to].begin() + index, stretch.begin(), stretch.end());
        }
        for (std::size_t const i : {0, 1}) ExpectTrack(tracks[i], models[i]);
    }
}

// The reduction in its recursive form, for points near the equator.
struct Reference_t {
    static constexpr double mcMax = std::numeric_limits<double>::max();

    // Returns the smallest distance and climb that forced a split in this stretch, with mcMax for
    // a limit that forced none. It appends the points kept after first, which the caller has
    // already added.
    std::pair<double, double> Keep(std::size_t first, std::size_t last) {
        geo::Position_t const a = points[first], b = points[last];
        double const north = b.Lat().Value() - a.Lat().Value(), east = b.Lon().Value() - a.Lon().Value();
        double const grade = (b.Alt().Value() - a.Alt().Value()) / geo::Distance(a, b);
        double distance = 0, climb = 0;
        std::size_t farthest = first;
        for (std::size_t i = first + 1; i < last; ++i) {
            double const y = points[i].Lat().Value() - a.Lat().Value(), x = points[i].Lon().Value() - a.Lon().Value();
            double const off =
                std::abs(std::abs(east) >= std::abs(north) ? y - north / east * x : x - east / north * y);
            double const up = points[i].Alt().Value() - a.Alt().Value() - grade * geo::Distance(a, points[i]);
            // A point below the line between the ends gives a negative value, so only rises count.
            // The split falls on the last point that raised either maximum.
            if (up > climb) climb = up, farthest = i;
            if (off > distance) distance = off, farthest = i;
        }
        distance *= geo::gcMetersPerSemi;
        if (distance <= maxDistance && climb <= maxClimb) {
            kept.push_back(b);
            return {mcMax, mcMax};
        }
        // The left part comes first because kept is filled in track order. One maximum has risen
        // above 0, so the split point lies strictly between the ends and both parts are shorter.
        auto const left = Keep(first, farthest);
        auto const right = Keep(farthest, last);
        return {distance > maxDistance ? std::min({distance, left.first, right.first}) : mcMax,
                climb > maxClimb ? std::min({climb, left.second, right.second}) : mcMax};
    }

    Positions_t Reduced(std::size_t target) {
        while (points.size() > target) {
            kept = {points.front()};
            auto const [distance, climb] = Keep(0, points.size() - 1);
            // Lies above the weakest split of this round, so that distance alone no longer forces
            // one. If distance forced none, it is mcMax, which adding 10 leaves unchanged.
            maxDistance = distance + 10;
            maxClimb = climb + 1.5;
            points = kept;
        }
        return points;
    }

    // Has to stay the first member, since Reference_t{walk} fills the members in order.
    Positions_t points;
    Positions_t kept;
    double maxDistance = 10;
    double maxClimb = 1.5;
};

TEST(TrackReduction, AgreesWithTheRecursiveForm) {
    std::mt19937 random(2);
    std::uniform_real_distribution<double> step(-20, 20);
    Positions_t walk;
    for (double north = 0, east = 0, alt = 0; walk.size() < 600;) {
        walk.push_back(At(north += step(random), east += step(random), alt += step(random) / 10));
    }
    for (std::uint32_t const target : {600, 400, 100, 20, 3}) {
        Track_t track = TrackOf(walk);
        Reduce(track, target);
        ExpectTrack(track, Reference_t{walk}.Reduced(target));
    }
}

TEST(TrackReduction, KeepsTheEndsAndAlwaysFinishes) {
    double const infinite = std::numeric_limits<double>::infinity();
    Positions_t const cases[] = {
        PositionsOf(Straight(250)),
        {At(0, 0, 9.0), At(1, 1, 9.0), At(0, 0, 5.0), At(1, 2, 9.0), At(0, 0, 1.0), At(1, 1, 9.0), At(0, 0, 0.0)},
        {At(0, 0, 0.0), At(0, 10, infinite), At(0, 20, 0.0), At(0, 30, infinite), At(0, 40, 0.0)},
    };
    for (Positions_t const& positions : cases) {
        for (std::uint32_t const target : {1, 2, 3}) {
            Track_t track = TrackOf(positions);
            Reduce(track, target);
            ExpectTrack(track, target == 1 ? positions : Positions_t{positions.front(), positions.back()});
        }
    }
}

// A zigzag that narrows is always split at its second point, so the splits nest as deep as it is long.
TEST(TrackReduction, NeedsNoStackForDeepSplits) {
    test::InFreshProcess([] {
        Track_t track;
        for (int i = 2500; i > 0; --i) track.push_back({At(i % 2 == 0 ? i : -i, 3000.0 * i)});
        // A recursion 2500 levels deep would have about 78 bytes of these 192 KiB for each level.
        // The limit applies to the whole process, hence the fresh one.
        rlimit const smallStack = {192 * 1024, 192 * 1024};
        ASSERT_EQ(setrlimit(RLIMIT_STACK, &smallStack), 0);
        Reduce(track, 2499);
        EXPECT_TRUE(track.size() > 2400 && track.size() < 2500);
    });
}

TEST(TrackReduction, ACancelLeavesASoundTrack) {
    struct Cancelling_t : thr::Progress_t {
        using Progress_t::Progress_t;
        // The filter watches the same event, so its own first report cancels it.
        void Update() const override { cancel.Set(); }
        thr::Event_t cancel;
    } progress(1000);

    Positions_t corner = PositionsOf(Straight(150));
    for (int i = 1; i < 150; ++i) corner.push_back(At(10.0 * i, 1490));
    Track_t track = TrackOf(corner);
    EXPECT_THROW(track.DouglasFilter(track.begin(), std::prev(track.end()), 3, progress, progress.cancel),
                 glo::Terminate_t);
    // The first split is at the corner, point 149. The stretch before it loses its points 1 to 148
    // before the cancel takes effect, and the stretch after it stays whole.
    corner.erase(corner.begin() + 1, corner.begin() + 149);
    ExpectTrack(track, corner);
}

TEST(Track, FindsThePointClosestToACircle) {
    Track_t track = Straight(250);
    struct {
        geo::Circle_t circle;
        std::size_t index;
    } const cases[] = {
        {Around(At(5, 1203), 50), 120},
        {Around(At(1, 506), 2), 51},  // No point is inside, but a step passes through.
        {Around(At(1, 994), 2), 99},  // The same, and the nearer end is a seed.
        {Around(At(60, 500), 50), 250},
    };
    // For the circle at 506 m, the points at 500 m and 510 m are both outside its 2 m, and the
    // nearer one, number 51, wins. The last circle stays 10 m short of the track, and the answer
    // is the end, index 250.
    for (auto const& [circle, index] : cases) EXPECT_TRUE(track.ClosestPoint(circle) == Nth(track, index)) << index;
}

}  // namespace
}  // namespace vdb
