#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "GLO_NonCopyable.h"
#include "Platform_PropertyList.h"
#include "WIN_TXString.h"

// One pass over the settings tree, which is the preference "RegistryRoot": a key is a dictionary, and its values are
// the entries that are not. The tree is loaded at construction and, if it was changed, its changes are saved at
// destruction, over the tree as the file holds it then. When the file is there but could not be read, there is no
// tree: every walk fails, and a change is refused, which the store counts as lost. Everything works on the open key,
// fails while there is none, and raises nothing.
class CRegistry : glo::NonCopyable_t {
public:
    explicit CRegistry(int root);
    ~CRegistry();

    bool IsLoaded() const { return mIsLoaded; }

    // Either slash separates. A path that leads through a value cannot be opened.
    bool OpenKeyPath(TXString path, bool create);
    void CloseKeyPath() { mOpenKey = nullptr; }
    bool IsKeyOpen() const { return mOpenKey != nullptr; }

    bool Read(TXString const& name, TXString& text) const;
    bool Read(TXString const& name, std::int32_t& number) const;

    // The data's length, 0 for an entry of another kind or -1 for none. It copies only if all of the data fits.
    std::int32_t Read(TXString const& name, void* buffer, std::uint32_t size) const;
    bool IsData(TXString const& name) const { return Find<platform::Data_t>(name) != nullptr; }

    bool Write(TXString const& name, TXString const& text);
    bool Write(TXString const& name, std::int32_t number);
    bool Write(TXString const& name, void const* data, std::uint32_t size);

    bool Remove(TXString const& name);
    bool RemoveTerminalNodeOfPath(TXString path);  // Fails for a path without a separator.

    int ValueCount() const;
    int SubKeyCount() const;
    bool ValueName(int index, TXString& name) const;
    bool SubKeyName(int index, TXString& name) const;

private:
    // One change of the tree, in the order made: a key made by a walk, an entry written, or one removed.
    struct Change_t {
        std::vector<std::wstring> key;         // Its path from the root.
        std::optional<std::wstring> name;      // Of the entry; none for the key itself.
        std::optional<platform::Item_t> item;  // None for a removal.
    };

    template <class Kind>
    Kind const* Find(TXString const& name) const {
        return mOpenKey ? platform::Find<Kind>(*mOpenKey, name.GetAsNative()) : nullptr;
    }

    bool Store(TXString const& name, platform::Item_t item);
    bool Change(std::wstring const& name, std::optional<platform::Item_t> item);

    std::wstring mPreferencesPath;
    platform::Dictionary_t mTree;
    bool mIsLoaded = false;
    platform::Dictionary_t* mOpenKey = nullptr;
    std::vector<std::wstring> mOpenPath;
    std::vector<Change_t> mChanges;
    bool mIsChanged = false;
};
