/*
 * Emulates a registry hive inside a preferences file. The constructor copies the stored tree into
 * memory, OpenKeyPath points mOpenKey at one dictionary in that copy, and reads and writes then
 * act on it. Each write or removal is also logged in mChanges with the path of its key. The
 * destructor replays that log, in order, on the tree as the file holds it by then, so a key must
 * be opened before entries are touched, and nothing reaches the file before destruction.
 */
#include "WIN_CRegistry.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "WIN_Application.h"
#include "WIN_RegKey.h"

namespace {

using platform::Dictionary_t;

constexpr wchar_t cPreferenceKey[] = L"RegistryRoot";

// Any root other than the local machine one counts as the user's.
platform::PreferenceScope_t ScopeOf(int root) {
    return root == win::gcLocalMachineRoot ? platform::PreferenceScope_t::Machine : platform::PreferenceScope_t::User;
}

enum class Entries_t { Values, SubKeys };

std::vector<std::wstring> Names(Dictionary_t const* key, Entries_t wanted) {
    std::vector<std::wstring> names;
    if (!key) return names;
    for (auto const& [name, item] : *key) {
        if ((item.As<Dictionary_t>() ? Entries_t::SubKeys : Entries_t::Values) == wanted) names.push_back(name);
    }
    return names;
}

// An index out of range fails and leaves the name untouched.
bool Pick(std::vector<std::wstring> const& names, int index, TXString& name) {
    return index >= 0 && index < std::ssize(names) && name.SetFrom(names[index]);
}

// Must come before a path is split, since the splitting looks for forward slashes alone.
void Normalize(TXString& path) {
    path.Replace('\\', '/');
    path.TrimRight('/');
}

// "A/B/C" gives "A", "B" and "C". An empty path gives no components, which stands for the root,
// while a doubled or leading slash gives an empty component.
std::vector<std::wstring> Components(TXString path) {
    std::vector<std::wstring> components;
    while (!path.IsEmpty()) {
        int const separator = path.Find('/');
        components.push_back((separator < 0 ? path : path.Left(separator)).GetAsNative());
        path = separator < 0 ? TXString() : path.Mid(separator + 1);
    }
    return components;
}

// The key at the end of the path; null when it is missing and not to be made, or when the path leads through a value.
Dictionary_t* Walk(Dictionary_t& root, std::vector<std::wstring> const& path, bool create) {
    Dictionary_t* key = &root;
    for (auto component = path.begin(); key && component != path.end(); ++component) {
        // try_emplace leaves an existing entry as it is, so a value that lies in the way is not
        // overwritten. get_if then yields null for it and the walk ends.
        auto const entry = create ? key->try_emplace(*component).first : key->find(*component);
        key = entry == key->end() ? nullptr : std::get_if<Dictionary_t>(&entry->second.value);
    }
    return key;
}

}  // namespace

CRegistry::CRegistry(int root)
    : mPreferencesPath(platform::PreferencesPath(win::MainBundleIdentifier(), ScopeOf(root))) {
    auto const preferences = platform::ReadPropertyList(mPreferencesPath);
    mIsLoaded = preferences != nullptr;
    if (!mIsLoaded) return;
    // A file that was read but holds no tree leaves mTree empty and still counts as loaded, so
    // keys can be made in it.
    if (auto const* tree = platform::Find<Dictionary_t>(*preferences, cPreferenceKey)) mTree = *tree;
}

CRegistry::~CRegistry() {
    if (!mIsChanged) return;
    // A pass that could not read the tree made none of the changes it was asked for.
    if (!mIsLoaded) {
        platform::RefuseChange(mPreferencesPath);
        return;
    }
    // Others may have changed the file since it was loaded: only what this pass changed goes over what it holds now.
    platform::ChangeProperty(mPreferencesPath, cPreferenceKey, [this](platform::Item_t& stored) {
        // An entry that is missing or of another kind becomes an empty tree, which std::get on the
        // next line relies on.
        if (!stored.As<Dictionary_t>()) stored = {Dictionary_t()};
        auto& tree = std::get<Dictionary_t>(stored.value);
        for (auto const& [path, name, item] : mChanges) {
            // Keys are made again for a made key or a written entry, but not for a removal: if
            // someone else has removed the key meanwhile, there is nothing left to erase.
            Dictionary_t* const key = Walk(tree, path, !name || item);
            if (!key || !name) continue;
            if (item) {
                key->insert_or_assign(*name, *item);
            } else {
                key->erase(*name);
            }
        }
    });
}

// The path is kept beside the pointer because mOpenKey points into this object's copy of the tree,
// while the replay has to find the same key in another one. A failed call leaves no key open, even
// if one was open before.
bool CRegistry::OpenKeyPath(TXString path, bool create) {
    Normalize(path);
    mOpenPath = Components(path);
    mOpenKey = mIsLoaded ? Walk(mTree, mOpenPath, create) : nullptr;
    if (mOpenKey && create) mChanges.push_back({mOpenPath, std::nullopt, std::nullopt});
    return mOpenKey != nullptr;
}

bool CRegistry::Read(TXString const& name, TXString& text) const {
    auto const* const item = Find<std::wstring>(name);
    return item && text.SetFrom(*item);
}

// Numbers are stored with 64 bits. One that does not fit, such as 5000000000, fails and leaves the
// output unchanged rather than cut short.
bool CRegistry::Read(TXString const& name, std::int32_t& number) const {
    auto const* const item = Find<std::int64_t>(name);
    if (!item || !std::in_range<std::int32_t>(*item)) return false;
    number = static_cast<std::int32_t>(*item);
    return true;
}

std::int32_t CRegistry::Read(TXString const& name, void* buffer, std::uint32_t size) const {
    auto const* const data = Find<platform::Data_t>(name);
    if (!data) return mOpenKey && mOpenKey->contains(name.GetAsNative()) ? 0 : -1;
    // The length is returned even when nothing is copied, so a call with a null buffer tells how
    // large a buffer is needed.
    if (buffer && data->size() <= size) std::ranges::copy(*data, static_cast<std::uint8_t*>(buffer));
    return static_cast<std::int32_t>(data->size());
}

bool CRegistry::Write(TXString const& name, TXString const& text) {
    return Store(name, {text.GetAsNative()});
}

bool CRegistry::Write(TXString const& name, std::int32_t number) {
    return Store(name, {std::int64_t{number}});
}

bool CRegistry::Write(TXString const& name, void const* data, std::uint32_t size) {
    auto const* const bytes = static_cast<std::uint8_t const*>(data);
    return Store(name, {platform::Data_t(bytes, bytes + size)});
}

// With a key open this succeeds even when no entry has that name. A subkey goes with everything
// below it.
bool CRegistry::Remove(TXString const& name) {
    return Change(name.GetAsNative(), std::nullopt);
}

// "A/B/C" opens "A/B", removes "C" there, be it a value or a subkey, and leaves "A/B" open. A
// trailing slash has to be trimmed first, or the name to remove would be empty.
bool CRegistry::RemoveTerminalNodeOfPath(TXString path) {
    Normalize(path);
    int const separator = path.ReverseFind('/');
    return separator >= 0 && OpenKeyPath(path.Left(separator), false) && Remove(path.Mid(separator + 1));
}

int CRegistry::ValueCount() const {
    return static_cast<int>(Names(mOpenKey, Entries_t::Values).size());
}

int CRegistry::SubKeyCount() const {
    return static_cast<int>(Names(mOpenKey, Entries_t::SubKeys).size());
}

// The names are collected anew on each call, so a removal shifts the indices after it: once entry
// 0 of three is gone, the former entry 1 answers to 0.
bool CRegistry::ValueName(int index, TXString& name) const {
    return Pick(Names(mOpenKey, Entries_t::Values), index, name);
}

bool CRegistry::SubKeyName(int index, TXString& name) const {
    return Pick(Names(mOpenKey, Entries_t::SubKeys), index, name);
}

bool CRegistry::Store(TXString const& name, platform::Item_t item) {
    return Change(name.GetAsNative(), std::move(item));
}

bool CRegistry::Change(std::wstring const& name, std::optional<platform::Item_t> item) {
    if (!mOpenKey) {
        mIsChanged = mIsChanged || !mIsLoaded;  // For the store to refuse, and to tell that a change was lost.
        return false;
    }
    if (item) {
        // The tree takes a copy, because the item itself is moved into the log below.
        mOpenKey->insert_or_assign(name, *item);
    } else {
        mOpenKey->erase(name);
    }
    mChanges.push_back({mOpenPath, name, std::move(item)});
    mIsChanged = true;
    return true;
}
