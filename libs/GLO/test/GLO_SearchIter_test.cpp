/*
 * Tests the search iterator with a small owner that hands out names from its criteria. The owner's
 * First starts a search and its Next continues it; both are given to the result range as member
 * pointers. Counting those calls and comparing item addresses shows when the iterator calls,
 * copies or reuses something.
 */
#include <memory>
#include <string>
#include <vector>

#include "GLO_SearchIter.h"
#include "Test_Expect.h"

namespace {

struct Criteria_t {
    std::vector<std::string> names;  // What to find, in order.
};

// Points into the criteria, as the reader's search states do.
struct Workspace_t {
    std::string const* next = nullptr;
    std::string const* end = nullptr;
};

struct Item_t {
    std::string name;
};

class Owner_t {
public:
    using Found_t = glo::FoundItems_t<Item_t, Workspace_t, Criteria_t, Owner_t>;

    Found_t Find(Criteria_t const& criteria) const { return {criteria, *this, &Owner_t::First, &Owner_t::Next}; }

    // Counts the calls of First and Next, which are const, hence mutable.
    mutable int steps = 0;

private:
    Item_t* First(Workspace_t& workspace, Criteria_t const& criteria) const {
        ++steps;
        // These pointers are good only while this very criteria object lives.
        workspace = {criteria.names.data(), criteria.names.data() + criteria.names.size()};
        if (workspace.next == workspace.end) return nullptr;
        // The item is made with new and handed over to the caller; a null pointer means nothing
        // was found.
        return new Item_t{*workspace.next++};
    }

    // The item comes as a reference to the pointer, so that the end can be reported by deleting
    // the item and setting the pointer to null.
    void Next(Item_t*& item, Workspace_t& workspace) const {
        ++steps;
        if (workspace.next == workspace.end) {
            delete item;
            item = nullptr;
            return;
        }
        item->name = *workspace.next++;  // In place.
    }
};

// Takes the iterator by value, so the caller's own does not move. A default-constructed iterator
// serves as the end.
std::vector<std::string> Walk(Owner_t::Found_t::Iterator_t iterator) {
    std::vector<std::string> names;
    for (Owner_t::Found_t::Iterator_t const end; iterator != end; ++iterator) names.push_back(iterator->name);
    return names;
}

TEST(SearchIter, ASearchWithoutResultsBeginsAtItsEnd) {
    Owner_t const owner;
    auto const found = owner.Find({});
    EXPECT_TRUE(found.begin() == found.end());
    auto copy = found.begin();
    ++copy;
    EXPECT_TRUE(copy == found.end());
    // The one step is First; neither the second begin nor the increment adds another.
    EXPECT_EQ(owner.steps, 1);  // Advancing at the end calls nothing.
}

TEST(SearchIter, StepsOverwriteTheItemInPlace) {
    Owner_t const owner;
    auto const found = owner.Find({{"a", "b", "c"}});
    auto iterator = found.begin();
    Item_t const* const item = &*iterator;
    ++iterator;
    EXPECT_EQ(&*iterator, item);
    EXPECT_EQ(iterator->name, "b");
    // A new begin starts at "a" again, although the other iterator has moved on.
    EXPECT_EQ(Walk(found.begin()), (std::vector<std::string>{"a", "b", "c"}));
}

TEST(SearchIter, CopiesAreIndependent) {
    Owner_t const owner;
    auto const found = owner.Find({{"a", "b"}});
    auto first = found.begin();
    auto second = first;
    // Each copy has an item of its own; with a shared one, the step below would change both names.
    EXPECT_NE(&*second, &*first);
    ++first;
    EXPECT_EQ(second->name, "a");
    EXPECT_EQ(first->name, "b");

    auto& self = second;
    second = self;
    EXPECT_EQ(second->name, "a");  // Self-assignment keeps the item.

    auto const end = found.end();
    auto endCopy = end;
    EXPECT_TRUE(endCopy == end);
    second = end;  // Copying an ended iterator copies no item.
    EXPECT_TRUE(second == end);
}

TEST(SearchIter, AnIteratorOutlivesItsResultRange) {
    Owner_t const owner;
    std::unique_ptr<Owner_t::Found_t> found = std::make_unique<Owner_t::Found_t>(owner.Find({{"x", "y", "z"}}));
    // Only "x" has been read by now; "y" and "z" must still be reachable after the range is gone.
    auto iterator = found->begin();
    found.reset();  // With it the criteria's first copy, into which the search state points.
    EXPECT_EQ(Walk(iterator), (std::vector<std::string>{"x", "y", "z"}));
}

}  // namespace
