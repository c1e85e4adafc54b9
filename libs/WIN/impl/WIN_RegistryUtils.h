#pragma once

#include <cstdint>
#include <string>

#include "WIN_CRegistry.h"
#include "WIN_TXString.h"

// Single operations on the settings store, each a whole pass of a CRegistry. A read that fails leaves its output as
// it was, also when the store could not be read; a write creates its key and fails silently.
class RegistryUtils {
public:
    using Text_t = std::wstring const&;

    static bool PathExists(int root, Text_t path);
    static bool KeyExists(int root, Text_t path, Text_t name);  // An entry of any kind.
    static bool IsDataValue(int root, Text_t path, Text_t name);

    static int ValueCount(int root, Text_t path);
    static int SubKeyCount(int root, Text_t path);
    static bool ValueName(int root, Text_t path, int index, TXString& name);
    static bool SubKeyName(int root, Text_t path, int index, TXString& name);

    static bool GetRegistryValue(int root, Text_t path, Text_t name, TXString& text);
    static bool GetRegistryValue(int root, Text_t path, Text_t name, std::string& text);
    static bool GetRegistryValue(int root, Text_t path, Text_t name, std::int32_t& number);
    static bool GetRegistryValue(int root, Text_t path, Text_t name, std::uint32_t& number);
    static bool GetRegistryValue(int root, Text_t path, Text_t name, bool& flag);
    static std::int32_t GetRegistryValue(int root, Text_t path, Text_t name, void* buffer, std::uint32_t size);

    static void SetRegistryValue(int root, Text_t path, Text_t name, TXString const& text);
    static void SetRegistryValue(int root, Text_t path, Text_t name, std::uint32_t number);
    static void SetRegistryValue(int root, Text_t path, Text_t name, void const* data, std::uint32_t size);

    static void RemoveRegistryKeyAndValue(int root, Text_t path, Text_t name);
    static bool RemoveTerminlNodeOfPath(int root, Text_t path);
};

// A pass for the reads that tell a store that could not be read from an empty one: it raises win::RegUnreadable_t,
// naming the path, when it finds no tree. The key is opened without being made.
class ReadPass_t : public CRegistry {
public:
    ReadPass_t(int root, std::wstring const& path);
};
