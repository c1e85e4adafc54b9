#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <utility>

#include "VDB_Exception.h"
#include "VDB_Numbering.h"

namespace vdb {

// Values in the order of their keys' names. The key of an entry that is found equals the one that was asked for, but
// may be spelled otherwise and carry other fields. Only the database changes a table.
template <class Key, class Value>
class BasicTable_t {
    struct ByName_t {
        using is_transparent = void;
        static Name_t const& NameOf(Name_t const& name) { return name; }
        static Name_t const& NameOf(Key const& key) { return key.name; }
        bool operator()(auto const& left, auto const& right) const { return NameOf(left) < NameOf(right); }
    };
    using Entries_t = std::map<Key, Value, ByName_t>;

public:
    using value_type = typename Entries_t::value_type;
    using const_iterator = typename Entries_t::const_iterator;

    const_iterator begin() const { return mEntries.begin(); }
    const_iterator end() const { return mEntries.end(); }
    bool empty() const { return mEntries.empty(); }
    std::size_t size() const { return mEntries.size(); }

    const_iterator find(Key const& key) const { return mEntries.find(key); }
    bool contains(Key const& key) const { return mEntries.contains(key); }

    // For a missing key, at() raises KeyNotFound_t and [] fails an assertion.
    Value const& at(Key const& key, glo::Origin_t origin = {}) const { return Found(mEntries, key, origin)->second; }
    Value const& operator[](Key const& key) const {
        auto const entry = find(key);
        glo::Assert(entry != end());
        return entry->second;
    }

    // The first number from `from` up to `end` whose name is not in the table, or else `end`.
    std::uint32_t FirstFreeNumber(Numbering_t const& series, std::uint32_t from, std::uint32_t end) const {
        return mTaken.FirstFree(series, from, end, [this](Name_t const& name) { return mEntries.contains(name); });
    }

private:
    friend class Database_t;

    using iterator = typename Entries_t::iterator;
    using Node_t = typename Entries_t::node_type;

    static auto Found(auto& entries, Key const& key, glo::Origin_t origin) {
        auto const entry = entries.find(key);
        if (entry == entries.end()) throw KeyNotFound_t(key, origin);
        return entry;
    }

    iterator Existing(Key const& key, glo::Origin_t origin = {}) { return Found(mEntries, key, origin); }

    void RefuseTaken(Key const& key, glo::Origin_t origin = {}) const {
        if (contains(key)) throw KeyExists_t(key, origin);
    }

    iterator Insert(Key key, Value value) {
        auto const [entry, isNew] = mEntries.try_emplace(std::move(key), std::move(value));
        glo::Assert(isNew);
        return entry;
    }

    // References to the entry stay valid as long as the node lives, which matters when the caller's key is one.
    Node_t Extract(const_iterator entry) {
        mTaken.Release(entry->first.name);
        return mEntries.extract(entry);
    }

    void ChangeKey(const_iterator entry, Key key) {
        Node_t node = Extract(entry);
        node.key() = std::move(key);
        glo::Assert(mEntries.insert(std::move(node)).inserted);
    }

    Entries_t mEntries;
    mutable TakenNumbers_t mTaken;
};

}  // namespace vdb
