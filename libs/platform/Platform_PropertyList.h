// Property-list files: the preferences, the application's description and the string tables.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace platform {

struct Item_t;
using Dictionary_t = std::map<std::wstring, Item_t, std::less<>>;
using Data_t = std::vector<std::uint8_t>;

// An item of a kind that we never look into, kept so that it is written back as it was.
struct OpaqueItem_t {
    bool operator==(OpaqueItem_t const&) const = default;

    std::string xml;
};

struct Item_t {
    template <class Kind>
    Kind const* As() const {
        return std::get_if<Kind>(&value);
    }

    bool operator==(Item_t const&) const = default;

    std::variant<Dictionary_t, std::wstring, std::int64_t, double, bool, Data_t, OpaqueItem_t> value;
};

// The entry of that name, if there is one and it is of that kind.
template <class Kind>
Kind const* Find(Dictionary_t const& dictionary, std::wstring_view name) {
    auto const entry = dictionary.find(name);
    return entry == dictionary.end() ? nullptr : entry->second.As<Kind>();
}

// The file's top dictionary; empty when the file is missing or damaged, and null when it is there but could not be
// read. It is parsed again only when it has changed. Only XML is read; anything else, and a file nested deeper than 64
// elements, is damaged.
std::shared_ptr<Dictionary_t const> ReadPropertyList(std::wstring const& path);

// Whether the file could be read and is not damaged; true also when there is no file.
bool CanReadPropertyList(std::wstring const& path);

// The system's error number for why the file could not be read at the last look, when it was there and could not; 0
// otherwise, and when the system gave no reason. It does not look again.
int PropertyListReadError(std::wstring const& path);

// Why the file is damaged, when it was read and is; none otherwise.
std::optional<std::wstring> PropertyListDamage(std::wstring const& path);

// Changes one entry of the file as it holds it now (a missing entry is an empty dictionary), and keeps the rest as it
// is; the file is created with its folder if need be. Once a read of the file has failed, or found it damaged, this
// process never writes it, as what it knows of it may be defaults: only a change that changes nothing succeeds, and a
// damaged file stays as it is, for its owner to mend.
bool ChangeProperty(std::wstring const& path, std::wstring const& name, std::function<void(Item_t&)> const& change);
bool StoreProperty(std::wstring const& path, std::wstring const& name, Item_t item);  // Replaces the entry.

// For a change that the caller could not even make, as its own read of the file failed: it is refused as
// ChangeProperty() would refuse it.
void RefuseChange(std::wstring const& path);

// Whether a change to the file has failed to reach it in this process, after something was read from it. A file that
// could not be read from the first, or was damaged, is left as it is, which loses nothing that this process knew. A
// change that failed is not lost once a later one has put what it meant in place, or has changed the same entries.
bool HasLostAChange(std::wstring const& path);

// The system's error number for the latest failure that lost a change still lost; 0 when none is, or without a reason.
int LostChangeError(std::wstring const& path);

enum class PreferenceScope_t { User, Machine };
std::wstring PreferencesPath(std::wstring const& domain, PreferenceScope_t scope);

}  // namespace platform
