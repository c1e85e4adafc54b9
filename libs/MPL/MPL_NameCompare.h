// How the map searches compare names: the way the map data sorts them, through a collation table at the primary
// level only, so that searches and lists agree with the index's order.
//
// The 8-bit forms take text in the table's code page; the wide forms convert both operands with their encoding
// first. Without a table attached, names compare as bytes.
#pragma once

#include <cstdint>
#include <string>

#include "GLO_Encoding.h"
#include "core/MDB_WorkArea.h"

namespace mpl {

class NameEqual_t {
public:
    explicit NameEqual_t(MDB_srt_wa_type const& sort) : mSort(sort) {}
    bool operator()(std::string const& first, std::string const& second) const;  // Of equal byte lengths only.

private:
    MDB_srt_wa_type const& mSort;
};

// One is the other's start under the collation.
class NamePartialEqual_t {
public:
    explicit NamePartialEqual_t(MDB_srt_wa_type const& sort) : mSort(sort) {}
    bool operator()(std::string const& first, std::string const& second) const;

private:
    MDB_srt_wa_type const& mSort;
};

// A strict order: a name before a longer one that begins with it.
class NameLessThan_t {
public:
    explicit NameLessThan_t(MDB_srt_wa_type const& sort) : mSort(sort) {}
    bool operator()(std::string const& first, std::string const& second) const;

private:
    MDB_srt_wa_type const& mSort;
};

// Equal wide lengths, then equal under the collation over the first operand's converted bytes.
class WNameEqual_t {
public:
    WNameEqual_t(MDB_srt_wa_type const& sort, std::uint32_t const& encoding) : mSort(sort), mEncoding(encoding) {}
    bool operator()(std::wstring const& first, std::wstring const& second) const;

private:
    MDB_srt_wa_type const& mSort;
    std::uint32_t mEncoding;
};

class WNamePartialEqual_t {
public:
    WNamePartialEqual_t(MDB_srt_wa_type const& sort, std::uint32_t const& encoding)
        : mSort(sort), mEncoding(encoding) {}
    bool operator()(std::wstring const& first, std::wstring const& second) const;

private:
    MDB_srt_wa_type const& mSort;
    std::uint32_t mEncoding;
};

class WNameLessThan_t {
public:
    WNameLessThan_t(MDB_srt_wa_type const& sort, std::uint32_t const& encoding) : mSort(sort), mEncoding(encoding) {}
    bool operator()(std::wstring const& first, std::wstring const& second) const;

private:
    MDB_srt_wa_type const& mSort;
    std::uint32_t mEncoding;
};

}  // namespace mpl
