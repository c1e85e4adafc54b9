// How every search that may yield many results hands them out. The owner's find operation returns a FoundItems_t,
// whose begin iterator has already run the first step; each advance runs the next step, which overwrites the item in
// place, or deletes it and leaves the iterator at its end. Keep a result by copying the item before advancing.
//
//     auto const found = map.FindPoints(criteria);
//     for (auto point = found.begin(); point != found.end(); ++point) Show(*point);
//
// The owner must outlive every iterator. The criteria need not: the iterators share them, because a search state may
// point into them.
#pragma once

#include <memory>
#include <utility>

namespace glo {

// A new item owned by the caller, or null when there is no result.
template <class Item, class Workspace, class Criteria, class Owner>
using GetFirst_t = Item* (Owner::*)(Workspace&, Criteria const&) const;

// Overwrites the item with the next result, or deletes it and sets the pointer to null. A step that throws deletes
// nothing: the item is still the iterator's, which deletes it.
template <class Item, class Workspace, class Owner>
using GetNext_t = void (Owner::*)(Item*&, Workspace&) const;

template <class Item, class Workspace, class Criteria, class Owner>
class SearchIter_t {
public:
    using GetFirst = GetFirst_t<Item, Workspace, Criteria, Owner>;
    using GetNext = GetNext_t<Item, Workspace, Owner>;

    SearchIter_t() = default;  // At its end.

    // Runs the first step.
    SearchIter_t(Owner const& owner, GetFirst first, GetNext next, std::shared_ptr<Criteria const> criteria)
        : mOwner(&owner), mNext(next), mCriteria(std::move(criteria)) {
        mItem.reset((owner.*first)(mWorkspace, *mCriteria));
    }

    SearchIter_t(SearchIter_t const& other)
        : mOwner(other.mOwner),
          mNext(other.mNext),
          mCriteria(other.mCriteria),
          mWorkspace(other.mWorkspace),
          mItem(other.mItem ? std::make_unique<Item>(*other.mItem) : nullptr) {}

    SearchIter_t& operator=(SearchIter_t const& other) {
        if (this != &other) {
            Destroy();
            mOwner = other.mOwner;
            mNext = other.mNext;
            mCriteria = other.mCriteria;
            mWorkspace = other.mWorkspace;
            if (other.mItem) mItem = std::make_unique<Item>(*other.mItem);
        }
        return *this;
    }

    virtual ~SearchIter_t() = default;

    // Does nothing at the end.
    SearchIter_t& operator++() {
        if (!mItem) return *this;
        Item* item = mItem.get();
        (mOwner->*mNext)(item, mWorkspace);
        if (item != mItem.get()) {
            (void)mItem.release();  // The step deleted it.
            mItem.reset(item);
        }
        return *this;
    }

    Item& operator*() const { return *mItem; }
    Item* operator->() const { return mItem.get(); }

    // Every iterator at its end equals every other.
    bool operator==(SearchIter_t const& other) const { return mItem.get() == other.mItem.get(); }

    void Destroy() { mItem.reset(); }

private:
    Owner const* mOwner = nullptr;
    GetNext mNext = nullptr;
    std::shared_ptr<Criteria const> mCriteria;
    Workspace mWorkspace{};
    std::unique_ptr<Item> mItem;
};

template <class Item, class Workspace, class Criteria, class Owner>
class FoundItems_t {
public:
    using Iterator_t = SearchIter_t<Item, Workspace, Criteria, Owner>;

    FoundItems_t(Criteria const& criteria, Owner const& owner, typename Iterator_t::GetFirst first,
                 typename Iterator_t::GetNext next)
        : mCriteria(std::make_shared<Criteria const>(criteria)), mBegin(owner, first, next, mCriteria) {}

    Iterator_t const& begin() const { return mBegin; }
    Iterator_t const& end() const { return mEnd; }

private:
    std::shared_ptr<Criteria const> mCriteria;
    Iterator_t mBegin;
    Iterator_t mEnd;
};

}  // namespace glo
