// The keys of the database's tables. Whatever else a key carries, only its name orders and identifies it.
#pragma once

#include <compare>
#include <string>
#include <utility>

#include "VDB_String.h"

namespace vdb {

// A text without trailing blanks that compares in the user's collation: "HOME" and "Home" are equal, not identical.
class Name_t {
public:
    Name_t() = default;
    explicit Name_t(std::wstring text);

    std::wstring const& Str() const { return mText; }
    std::string const& CollationKey() const { return mCollationKey; }  // Equal and ordered as the names are.
    bool empty() const { return mText.empty(); }

    bool IsIdentical(Name_t const& other) const { return mText == other.mText; }
    bool LessThan(Name_t const& other) const { return *this < other; }
    bool operator==(Name_t const& other) const { return mCollationKey == other.mCollationKey; }
    std::weak_ordering operator<=>(Name_t const& other) const { return mCollationKey <=> other.mCollationKey; }

    void Write(doc::Output_t& out) const;
    void Read(doc::Input_t& in);

private:
    std::string mCollationKey;
    String_t mText;
};

class Key_t {
public:
    virtual std::wstring String() const = 0;  // For messages: "Route: Home to Work".

protected:
    Key_t() = default;
    Key_t(Key_t const&) = default;
    Key_t& operator=(Key_t const&) = default;
    virtual ~Key_t() = default;
};

struct RouteId_t final : Key_t {
    RouteId_t() = default;
    RouteId_t(Name_t routeName, bool isAutoNamed) : name(std::move(routeName)), autoName(isAutoNamed) {}

    std::wstring String() const override { return L"Route: " + name.Str(); }

    bool operator==(RouteId_t const& other) const { return name == other.name; }
    std::weak_ordering operator<=>(RouteId_t const& other) const { return name <=> other.name; }

    void Write(doc::Output_t& out) const;
    void Read(doc::Input_t& in);

    Name_t name;
    bool autoName = true;  // The database names the route after its two ends.
};

struct TrackId_t final : Key_t {
    TrackId_t() = default;
    explicit TrackId_t(Name_t trackName) : name(std::move(trackName)) {}

    std::wstring String() const override { return L"Track: " + name.Str(); }

    bool operator==(TrackId_t const& other) const { return name == other.name; }
    std::weak_ordering operator<=>(TrackId_t const& other) const { return name <=> other.name; }

    void Write(doc::Output_t& out) const { name.Write(out); }
    void Read(doc::Input_t& in) { name.Read(in); }

    Name_t name;
};

}  // namespace vdb
