#include "WIN_RegistryUtils.h"

#include "WIN_RegKey.h"

namespace {

struct Existing_t : CRegistry {
    Existing_t(int root, std::wstring const& path) : CRegistry(root) { OpenKeyPath(path, false); }
};

struct Created_t : CRegistry {
    Created_t(int root, std::wstring const& path) : CRegistry(root) { OpenKeyPath(path, true); }
};

template <class Number>
bool ReadAs(CRegistry const& key, std::wstring const& name, Number& result) {
    std::int32_t number = 0;
    if (!key.Read(name, number)) return false;
    result = static_cast<Number>(number);
    return true;
}

}  // namespace

bool RegistryUtils::PathExists(int root, Text_t path) {
    return CRegistry(root).OpenKeyPath(path, false);
}

bool RegistryUtils::KeyExists(int root, Text_t path, Text_t name) {
    return GetRegistryValue(root, path, name, nullptr, 0) != -1;
}

bool RegistryUtils::IsDataValue(int root, Text_t path, Text_t name) {
    return Existing_t(root, path).IsData(name);
}

int RegistryUtils::ValueCount(int root, Text_t path) {
    return Existing_t(root, path).ValueCount();
}

int RegistryUtils::SubKeyCount(int root, Text_t path) {
    return Existing_t(root, path).SubKeyCount();
}

bool RegistryUtils::ValueName(int root, Text_t path, int index, TXString& name) {
    return Existing_t(root, path).ValueName(index, name);
}

bool RegistryUtils::SubKeyName(int root, Text_t path, int index, TXString& name) {
    return Existing_t(root, path).SubKeyName(index, name);
}

bool RegistryUtils::GetRegistryValue(int root, Text_t path, Text_t name, TXString& text) {
    return Existing_t(root, path).Read(name, text);
}

bool RegistryUtils::GetRegistryValue(int root, Text_t path, Text_t name, std::string& text) {
    TXString stored;
    if (!GetRegistryValue(root, path, name, stored)) return false;
    text = stored.GetAsChars();
    return true;
}

bool RegistryUtils::GetRegistryValue(int root, Text_t path, Text_t name, std::int32_t& number) {
    return Existing_t(root, path).Read(name, number);
}

bool RegistryUtils::GetRegistryValue(int root, Text_t path, Text_t name, std::uint32_t& number) {
    return ReadAs(Existing_t(root, path), name, number);
}

bool RegistryUtils::GetRegistryValue(int root, Text_t path, Text_t name, bool& flag) {
    return ReadAs(Existing_t(root, path), name, flag);
}

std::int32_t RegistryUtils::GetRegistryValue(int root, Text_t path, Text_t name, void* buffer, std::uint32_t size) {
    return Existing_t(root, path).Read(name, buffer, size);
}

void RegistryUtils::SetRegistryValue(int root, Text_t path, Text_t name, TXString const& text) {
    Created_t(root, path).Write(name, text);
}

void RegistryUtils::SetRegistryValue(int root, Text_t path, Text_t name, std::uint32_t number) {
    Created_t(root, path).Write(name, static_cast<std::int32_t>(number));
}

void RegistryUtils::SetRegistryValue(int root, Text_t path, Text_t name, void const* data, std::uint32_t size) {
    Created_t(root, path).Write(name, data, size);
}

void RegistryUtils::RemoveRegistryKeyAndValue(int root, Text_t path, Text_t name) {
    Existing_t(root, path).Remove(name);
}

bool RegistryUtils::RemoveTerminlNodeOfPath(int root, Text_t path) {
    return CRegistry(root).RemoveTerminalNodeOfPath(path);
}

ReadPass_t::ReadPass_t(int root, std::wstring const& path) : CRegistry(root) {
    if (!IsLoaded()) throw win::RegUnreadable_t(path);
    OpenKeyPath(path, false);
}
