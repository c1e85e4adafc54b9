#pragma once

#include <cstdint>
#include <string>
#include <utility>

#include "GLO_Exception.h"

namespace win {

class RegException_t : public glo::Exception_t {
public:
    explicit RegException_t(std::wstring const& name, glo::Origin_t origin = {})
        : Exception_t(L"Reg name: '" + name + L"'; ", origin) {}
};

// A value of the wrong kind.
class RegError_t : public RegException_t {
public:
    using RegException_t::RegException_t;
};

// The settings file is there, but could not be read: nothing is known of what it holds.
class RegUnreadable_t : public RegException_t {
public:
    using RegException_t::RegException_t;
};

inline constexpr int gcCurrentUserRoot = 1;
inline constexpr int gcLocalMachineRoot = 2;

// The address of a key in the settings store: a root and a path with backslashes. It holds nothing of the store.
// A key that does not exist reads as empty and is created by the first write below it. Failed writes are silent. Each
// read reads the store once, and raises RegUnreadable_t when the store is there but could not be read.
class RegKey_t {
public:
    RegKey_t(int root, std::wstring path) : mRoot(root), mPath(std::move(path)) {}
    RegKey_t(RegKey_t const& parent, std::wstring const& name);
    RegKey_t(RegKey_t const& parent, std::uint32_t subKeyIndex);

    int Root() const { return mRoot; }
    std::wstring const& Path() const { return mPath; }

    bool ValueExists(std::wstring const& name) const;  // A sub-key counts.
    bool SubKeyExists(std::wstring const& name) const;
    std::uint32_t ValueCount() const;
    std::uint32_t SubKeyCount() const;

    // An index out of range raises RegException_t.
    std::wstring ValueName(std::uint32_t index) const;
    std::wstring SubKeyName(std::uint32_t index) const;

    void Delete(std::wstring const& name) const;
    void DeleteSubKey(std::wstring const& name) const;
    void DeleteSubKey(std::uint32_t index) const;

    // Gives the stored length, or -1 for a missing value, and fills the buffer only if that fits.
    // RegError_t when the value is not a data item.
    std::int32_t GetBinaryValue(std::wstring const& name, void* buffer, std::uint32_t size) const;
    void SetBinaryValue(std::wstring const& name, void const* data, std::uint32_t size) const;

    // When the value is missing or of another kind, a text becomes empty and a number stays as it was. False when the
    // key has no entry of that name.
    bool Get(std::wstring const& name, std::wstring& text) const;
    bool Get(std::wstring const& name, std::uint32_t& number) const;
    void Set(std::wstring const& name, std::wstring const& text) const;
    void Set(std::wstring const& name, std::uint32_t number) const;

private:
    int mRoot;
    std::wstring mPath;
};

RegKey_t const& CurrentUserKey();
RegKey_t const& LocalMachineKey();
RegKey_t const& TaldexCurrentUserKey();
RegKey_t const& TaldexLocalMachineKey();
RegKey_t const& CommonCurrentUserKey();
RegKey_t const& SettingsKey();  // Where the libraries keep their settings.

bool TaldexCurrentUserKeyExists();
bool TaldexLocalMachineKeyExists();

}  // namespace win
