// Typed settings. Each is read once, kept in memory and written through on every change.
#pragma once

#include <cstdint>
#include <string>
#include <type_traits>
#include <utility>

#include "GLO_Optional.h"
#include "WIN_RegKey.h"

namespace win {

// Stores a text as a string item and a std::uint32_t as a number item. An item of another kind reads as empty or zero.
struct AsItem_t {
    template <class T>
    static glo::Optional_t<T> Read(RegKey_t const& key, std::wstring const& name) {
        T value{};
        if (!key.Get(name, value)) return {};
        return value;
    }

    template <class T>
    static void Write(RegKey_t const& key, std::wstring const& name, T const& value) {
        key.Set(name, value);
    }
};

// Stores a value as a data item of its bytes. A longer item reads as zero; a shorter one fills the first bytes.
struct AsData_t {
    template <class T>
    static glo::Optional_t<T> Read(RegKey_t const& key, std::wstring const& name) {
        static_assert(std::is_trivially_copyable_v<T>);
        std::conditional_t<std::is_same_v<T, bool>, std::uint8_t, T> value{};
        if (key.GetBinaryValue(name, &value, sizeof value) < 0) return {};
        return static_cast<T>(value);
    }

    template <class T>
    static void Write(RegKey_t const& key, std::wstring const& name, T const& value) {
        key.SetBinaryValue(name, &value, sizeof value);
    }
};

// Both forms are in use for std::uint32_t, so it has no default and each such setting says which it is.
template <class T>
using DefaultStorage_t = std::enable_if_t<!std::is_same_v<T, std::uint32_t>,
                                          std::conditional_t<std::is_same_v<T, std::wstring>, AsItem_t, AsData_t>>;

// A setting that is only read. It holds its default until Refresh() finds a stored value; Refresh() raises
// RegUnreadable_t when the store could not be read, and the value stays as it was.
template <class T, class Storage = DefaultStorage_t<T>>
class ConstRegValue_t {
public:
    ConstRegValue_t(RegKey_t key, std::wstring name, glo::Optional_t<T> defaultValue = {})
        : mKey(std::move(key)), mName(std::move(name)), mValue(std::move(defaultValue)) {}

    void Refresh() const {
        if (auto stored = Storage::template Read<T>(mKey, mName); stored.IsKnown()) mValue = std::move(stored);
    }

    bool IsKnown() const { return mValue.IsKnown(); }

    T const& Get() const {
        if (!IsKnown()) throw RegException_t(L"\\" + mName);
        return mValue.Value();
    }

protected:
    RegKey_t mKey;
    std::wstring mName;
    mutable glo::Optional_t<T> mValue;
};

// A setting that is read at construction and written back at once, so its default appears in the store. When the store
// could not be read, it holds its default for this run and writes nothing over what the store holds.
template <class T, class Storage = DefaultStorage_t<T>>
class RegValue_t : public ConstRegValue_t<T, Storage> {
public:
    RegValue_t(RegKey_t key, std::wstring name, glo::Optional_t<T> defaultValue = {})
        : ConstRegValue_t<T, Storage>(std::move(key), std::move(name), std::move(defaultValue)) {
        try {
            this->Refresh();
        } catch (RegUnreadable_t const&) {
            return;
        } catch (RegException_t const&) {
            if (!this->IsKnown()) throw;
        }
        Flush();
    }

    void Set(T value) {
        this->mValue.Value(std::move(value));
        Flush();
    }

    void Flush() const {
        if (this->IsKnown()) Storage::Write(this->mKey, this->mName, this->Get());
    }
};

}  // namespace win
