#include "WIN_RegKey.h"

#include "WIN_RegistryUtils.h"

namespace win {
namespace {

constexpr wchar_t cMakerPath[] = L"Software\\Taldex";

}  // namespace

RegKey_t::RegKey_t(RegKey_t const& parent, std::wstring const& name)
    : RegKey_t(parent.mRoot, name.empty() ? parent.mPath : parent.mPath + L'\\' + name) {}

RegKey_t::RegKey_t(RegKey_t const& parent, std::uint32_t subKeyIndex)
    : RegKey_t(parent, parent.SubKeyName(subKeyIndex)) {}

bool RegKey_t::ValueExists(std::wstring const& name) const {
    return ReadPass_t(mRoot, mPath).Read(name, nullptr, 0) != -1;
}

bool RegKey_t::SubKeyExists(std::wstring const& name) const {
    return ReadPass_t(mRoot, mPath + L'\\' + name).IsKeyOpen();
}

std::uint32_t RegKey_t::ValueCount() const {
    return static_cast<std::uint32_t>(ReadPass_t(mRoot, mPath).ValueCount());
}

std::uint32_t RegKey_t::SubKeyCount() const {
    return static_cast<std::uint32_t>(ReadPass_t(mRoot, mPath).SubKeyCount());
}

std::wstring RegKey_t::ValueName(std::uint32_t index) const {
    TXString name;
    if (!ReadPass_t(mRoot, mPath).ValueName(static_cast<int>(index), name)) throw RegException_t(mPath);
    return name.GetAsNative();
}

std::wstring RegKey_t::SubKeyName(std::uint32_t index) const {
    TXString name;
    if (!ReadPass_t(mRoot, mPath).SubKeyName(static_cast<int>(index), name)) throw RegException_t(mPath);
    return name.GetAsNative();
}

void RegKey_t::Delete(std::wstring const& name) const {
    RegistryUtils::RemoveRegistryKeyAndValue(mRoot, mPath, name);
}

void RegKey_t::DeleteSubKey(std::wstring const& name) const {
    // Without a name the path would end at this key, and all of it would go.
    if (!name.empty()) RegistryUtils::RemoveTerminlNodeOfPath(mRoot, mPath + L'\\' + name);
}

void RegKey_t::DeleteSubKey(std::uint32_t index) const {
    DeleteSubKey(SubKeyName(index));
}

std::int32_t RegKey_t::GetBinaryValue(std::wstring const& name, void* buffer, std::uint32_t size) const {
    ReadPass_t const pass(mRoot, mPath);
    std::int32_t const length = pass.Read(name, buffer, size);
    if (length == 0 && !pass.IsData(name)) throw RegError_t(name);
    return length;
}

void RegKey_t::SetBinaryValue(std::wstring const& name, void const* data, std::uint32_t size) const {
    RegistryUtils::SetRegistryValue(mRoot, mPath, name, data, size);
}

bool RegKey_t::Get(std::wstring const& name, std::wstring& text) const {
    ReadPass_t const pass(mRoot, mPath);
    TXString stored;
    pass.Read(name, stored);
    text = stored.GetAsNative();
    return pass.Read(name, nullptr, 0) != -1;
}

bool RegKey_t::Get(std::wstring const& name, std::uint32_t& number) const {
    ReadPass_t const pass(mRoot, mPath);
    if (std::int32_t stored = 0; pass.Read(name, stored)) number = static_cast<std::uint32_t>(stored);
    return pass.Read(name, nullptr, 0) != -1;
}

void RegKey_t::Set(std::wstring const& name, std::wstring const& text) const {
    RegistryUtils::SetRegistryValue(mRoot, mPath, name, text);
}

void RegKey_t::Set(std::wstring const& name, std::uint32_t number) const {
    RegistryUtils::SetRegistryValue(mRoot, mPath, name, number);
}

RegKey_t const& CurrentUserKey() {
    static RegKey_t const key(gcCurrentUserRoot, L"HKEY_CURRENT_USER");
    return key;
}

RegKey_t const& LocalMachineKey() {
    static RegKey_t const key(gcLocalMachineRoot, L"HKEY_LOCAL_MACHINE");
    return key;
}

RegKey_t const& TaldexCurrentUserKey() {
    static RegKey_t const key(gcCurrentUserRoot, cMakerPath);
    return key;
}

RegKey_t const& TaldexLocalMachineKey() {
    static RegKey_t const key(gcLocalMachineRoot, cMakerPath);
    return key;
}

RegKey_t const& CommonCurrentUserKey() {
    static RegKey_t const key(TaldexCurrentUserKey(), L"Common");
    return key;
}

RegKey_t const& SettingsKey() {
    static RegKey_t const key(TaldexCurrentUserKey(), L"Settings");
    return key;
}

bool TaldexCurrentUserKeyExists() {
    return RegistryUtils::PathExists(gcCurrentUserRoot, cMakerPath);
}

bool TaldexLocalMachineKeyExists() {
    return RegistryUtils::PathExists(gcLocalMachineRoot, cMakerPath);
}

}  // namespace win
