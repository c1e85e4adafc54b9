#include "WIN_CRegistry.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "WIN_Application.h"
#include "WIN_RegKey.h"

namespace {

using platform::Dictionary_t;

constexpr wchar_t cPreferenceKey[] = L"RegistryRoot";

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

bool Pick(std::vector<std::wstring> const& names, int index, TXString& name) {
    return index >= 0 && index < std::ssize(names) && name.SetFrom(names[index]);
}

void Normalize(TXString& path) {
    path.Replace('\\', '/');
    path.TrimRight('/');
}

}  // namespace

CRegistry::CRegistry(int root)
    : mPreferencesPath(platform::PreferencesPath(win::MainBundleIdentifier(), ScopeOf(root))) {
    auto const preferences = platform::ReadPropertyList(mPreferencesPath);
    if (auto const* tree = platform::Find<Dictionary_t>(*preferences, cPreferenceKey)) mTree = *tree;
}

CRegistry::~CRegistry() {
    if (mIsChanged) platform::StoreProperty(mPreferencesPath, cPreferenceKey, {std::move(mTree)});
}

bool CRegistry::OpenKeyPath(TXString path, bool create) {
    Normalize(path);
    mOpenKey = &mTree;
    while (mOpenKey && !path.IsEmpty()) {
        int const separator = path.Find('/');
        std::wstring const head = (separator < 0 ? path : path.Left(separator)).GetAsNative();
        path = separator < 0 ? TXString() : path.Mid(separator + 1);

        auto const entry = create ? mOpenKey->try_emplace(head).first : mOpenKey->find(head);
        mOpenKey = entry == mOpenKey->end() ? nullptr : std::get_if<Dictionary_t>(&entry->second.value);
    }
    return mOpenKey != nullptr;
}

bool CRegistry::Read(TXString const& name, TXString& text) const {
    auto const* const item = Find<std::wstring>(name);
    return item && text.SetFrom(*item);
}

bool CRegistry::Read(TXString const& name, std::int32_t& number) const {
    auto const* const item = Find<std::int64_t>(name);
    if (!item || !std::in_range<std::int32_t>(*item)) return false;
    number = static_cast<std::int32_t>(*item);
    return true;
}

std::int32_t CRegistry::Read(TXString const& name, void* buffer, std::uint32_t size) const {
    auto const* const data = Find<platform::Data_t>(name);
    if (!data) return mOpenKey && mOpenKey->contains(name.GetAsNative()) ? 0 : -1;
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

bool CRegistry::Remove(TXString const& name) {
    if (!mOpenKey) return false;
    mOpenKey->erase(name.GetAsNative());
    mIsChanged = true;
    return true;
}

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

bool CRegistry::ValueName(int index, TXString& name) const {
    return Pick(Names(mOpenKey, Entries_t::Values), index, name);
}

bool CRegistry::SubKeyName(int index, TXString& name) const {
    return Pick(Names(mOpenKey, Entries_t::SubKeys), index, name);
}

bool CRegistry::Store(TXString const& name, platform::Item_t item) {
    if (!mOpenKey) return false;
    mOpenKey->insert_or_assign(name.GetAsNative(), std::move(item));
    mIsChanged = true;
    return true;
}
