/*
 * Checks the small value and ownership helpers: optionals, smart pointers, owning containers,
 * casts, the saver and vector products. The ownership tests work by counting: Counted_t keeps the
 * number of its living objects in a static member, which those tests share, so each must bring it
 * back to 0 before the next one starts.
 */
#include <array>
#include <cmath>
#include <valarray>

#include "GLO_AutoPtr.h"
#include "GLO_Cast.h"
#include "GLO_Optional.h"
#include "GLO_Pointers.h"
#include "GLO_Saver.h"
#include "GLO_SmartPtr.h"
#include "GLO_VectorMath.h"
#include "GLO_Zeroize.h"
#include "Test_Expect.h"

namespace glo {
namespace {

struct Counted_t : RefCounter_t {
    Counted_t() { ++living; }
    // Copies must be counted too, because the destructor counts them down; an implicit copy
    // constructor would let the number sink below zero.
    Counted_t(Counted_t const& other) : RefCounter_t(other) { ++living; }
    ~Counted_t() override { --living; }

    static inline int living = 0;
};

TEST(Optional, UnknownSortsBeforeEveryValue) {
    struct {
        Optional_t<double> left, right;
        bool isEqual, isLess;
    } const cases[] = {
        {{}, {}, true, false},   {{}, -INFINITY, false, true}, {1.0, {}, false, false},
        {1.0, 2.0, false, true}, {2.0, 2.0, true, false},      {NAN, NAN, false, false},
    };
    for (auto const& [left, right, isEqual, isLess] : cases) {
        EXPECT_EQ(left.Equal(right), isEqual);
        EXPECT_EQ(left.LessThan(right), isLess);
        // The overload that takes a plain value must agree with the one that takes an optional.
        if (right.IsKnown()) {
            EXPECT_EQ(left.LessThan(right.Value()), isLess);
        }
    }
}

TEST(Optional, ReadingWhatIsNotThereFailsAnAssertion) {
    EXPECT_FAILED_ASSERTION(Optional_t<int>().Value());
    EXPECT_FAILED_ASSERTION(*AutoPtr<int>());
}

TEST(SmartPtr, TheLastHolderDeletesTheObject) {
    auto first = MakeSmart<Counted_t>();
    SmartPtr_t<RefCounter_t> second = first;
    // A second object, copied while the first has two holders. It must start with a count of its
    // own, or clearing its one holder below would not delete it.
    auto copy = MakeSmart<Counted_t>(*first);
    // Setting the pointer it already holds must leave the count at two. One release too many would
    // delete the object in the next line, while `second` still points to it.
    first.Set(first.Get());
    first.Set(nullptr);
    copy = nullptr;
    EXPECT_EQ(Counted_t::living, 1);
    second = nullptr;
    EXPECT_EQ(Counted_t::living, 0);
}

TEST(OwningContainers, DeleteWhatTheyHold) {
    {
        PointerVector_t<RefCounter_t> copies;
        // The temporary dies with this statement, so the 2 expected below includes the vector's
        // own copy, which has to be a whole Counted_t and not just its base.
        copies.push_back(Counted_t());
        Pointers_t<std::vector<Counted_t*>> pointers;
        pointers.push_back(std::make_unique<Counted_t>().release());
        EXPECT_EQ(Counted_t::living, 2);
        // There is one element, so the first step reaches the end and the second is expected to
        // stay there.
        EXPECT_EQ(++ ++copies.begin(), copies.end());
    }
    EXPECT_EQ(Counted_t::living, 0);
}

TEST(Casts, NeverWrap) {
    enum class Signed_t { Negative = -1 };
    std::uint8_t byte = 0;
    small_cast(255U, byte);
    EXPECT_THROW(small_cast(256U, byte), OutOfRange_t);
    EXPECT_THROW(small_cast(Signed_t::Negative, byte), OutOfRange_t);
    // A refused cast leaves its target alone; a wrapped 256 would have stored 0.
    EXPECT_EQ(byte, 255);

    EXPECT_EQ(clamp_cast<std::int16_t>(-1e9), -32768);
    // 2^63 is one more than INT64_MAX, which a double cannot hold exactly: converted, it rounds up
    // to this same value.
    EXPECT_EQ(clamp_cast<std::int64_t>(0x1p63), INT64_MAX);
    EXPECT_EQ(clamp_cast<int>(-2.9), -2);
    EXPECT_EQ(clamp_cast<int>(NAN), 0);
}

TEST(Saver, RestoresWhileAnExceptionPasses) {
    struct Settings_t {
        int timeout;
    };
    // Zeroize_t starts the timeout at 0, the value that must be back after the throw has unwound
    // past the saver.
    Zeroize_t<Settings_t> settings;
    auto const change = [&] {
        utl::Saver_t const saver(settings.timeout);
        settings.timeout = 60;
        throw Timeout_t();
    };
    EXPECT_THROW(change(), Timeout_t);
    EXPECT_EQ(settings.timeout, 0);
}

TEST(VectorMath, FollowsTheRightHandRule) {
    EXPECT_EQ(Cross(std::array{1., 2., 3.}, std::array{4., 5., 6.}), (std::array{-3., 6., -3.}));
    // The product is (-4, 0, 3), whose length is 5.
    EXPECT_EQ(Magnitude(Cross(std::valarray{3., 0., 4.}, std::valarray{0., 1., 0.})), 5);
}

}  // namespace
}  // namespace glo
