#pragma once

#include <cstddef>
#include <list>
#include <map>
#include <utility>

#include "GLO_Assert.h"
#include "GLO_NonCopyable.h"

namespace glo {

// Keeps the most recently used values, up to a capacity. It walks them from the newest to the oldest.
template <class Key, class Value>
class MRUCache_t : NonCopyable_t {
public:
    using Entry_t = std::pair<Key const, Value>;
    using iterator = typename std::list<Entry_t>::iterator;

    explicit MRUCache_t(std::size_t capacity) : mCapacity(capacity) { Assert(capacity > 0); }

    iterator begin() { return mEntries.begin(); }
    iterator end() { return mEntries.end(); }

    bool IsFull() const { return mEntries.size() == mCapacity; }
    Entry_t& Oldest() { return mEntries.back(); }

    // What is found becomes the newest.
    iterator find(Key const& key) {
        auto const found = mIndex.find(key);
        if (found == mIndex.end()) return end();
        mEntries.splice(begin(), mEntries, found->second);
        return begin();
    }

    // The key must be new. A full cache drops its oldest entry.
    iterator insert(Key const& key, Value value) {
        Assert(!mIndex.contains(key));
        if (IsFull()) erase(Oldest().first);
        mEntries.emplace_front(key, std::move(value));
        mIndex.emplace(key, begin());
        return begin();
    }

    void erase(Key const& key) {
        if (auto const node = mIndex.extract(key)) mEntries.erase(node.mapped());
    }

private:
    std::size_t mCapacity;
    std::list<Entry_t> mEntries;
    std::map<Key, iterator> mIndex;
};

}  // namespace glo
