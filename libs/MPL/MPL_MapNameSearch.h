// The name searches inside one opened map: the cities of its label file and the three levels of a Japanese address
// (prefecture, city of a prefecture, housing area of a city). The map runs them with its own collation table.
//
// The constructors upper-case the typed text; the Name setters do not. A search's state points into its own
// buffers, also in a copy, so a copy goes on from the same position without disturbing the original.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "MPL_IndexSearch.h"
#include "features/MDB_Points.h"
#include "labels/MDB_CitySearch.h"
#include "labels/MDB_Japan.h"

namespace mpl {

class Map_t;

// The typed text in the map's code page, its encoding, the search type and, for the lower Japanese levels, the
// record of the level above.
class MapNameCriteria_t {
public:
    MapNameCriteria_t(std::wstring const& name, std::uint32_t locale, std::uint32_t encoding, SearchType_t type,
                      std::uint32_t parent = 0);
    void Name(std::wstring const& name);

    std::string const& Name() const { return mName; }
    std::uint32_t Encoding() const { return mEncoding; }
    SearchType_t Type() const { return mType; }
    std::uint32_t Parent() const { return mParent; }

private:
    std::string mName;
    std::uint32_t mEncoding;
    SearchType_t mType;
    std::uint32_t mParent;
};

struct MdbCityCriteria_t : MapNameCriteria_t {
    MdbCityCriteria_t(std::wstring const& name, std::uint32_t locale, std::uint32_t encoding, SearchType_t type)
        : MapNameCriteria_t(name, locale, encoding, type) {}
};
struct MdbJpnPrefectureCriteria_t : MapNameCriteria_t {
    MdbJpnPrefectureCriteria_t(std::wstring const& name, std::uint32_t locale, std::uint32_t encoding,
                               SearchType_t type)
        : MapNameCriteria_t(name, locale, encoding, type) {}
};
struct MdbJpnCityCriteria_t : MapNameCriteria_t {
    MdbJpnCityCriteria_t(std::wstring const& name, std::uint32_t locale, std::uint32_t encoding,
                         std::uint32_t prefecture, SearchType_t type)
        : MapNameCriteria_t(name, locale, encoding, type, prefecture) {}
    std::uint32_t Prefecture() const { return Parent(); }
};
struct MdbJpnHousingAreaCriteria_t : MapNameCriteria_t {
    MdbJpnHousingAreaCriteria_t(std::wstring const& name, std::uint32_t locale, std::uint32_t encoding,
                                std::uint32_t city, SearchType_t type)
        : MapNameCriteria_t(name, locale, encoding, type, city) {}
    std::uint32_t City() const { return Parent(); }
};

struct FoundMdbCity_t {
    std::uint32_t index = 0;

    std::wstring Name(Map_t const& map, std::uint32_t flags) const;  // Empty without a label.
    std::wstring DisplayName(Map_t const& map) const { return Name(map, 0x800); }
};

// A Japanese record found by one label and named by another; 0xFFFFFFFF: no label.
struct FoundMdbJpnRecord_t {
    std::uint32_t index = 0;
    std::uint32_t displayLabel = 0xFFFFFFFF;
    std::uint32_t nameLabel = 0xFFFFFFFF;

    std::wstring Name(Map_t const& map, std::uint32_t flags) const;
    std::wstring DisplayName(Map_t const& map) const;
};
struct FoundMdbJpnPrefecture_t : FoundMdbJpnRecord_t {};
struct FoundMdbJpnCity_t : FoundMdbJpnRecord_t {};
struct FoundMdbJpnHousingArea_t : FoundMdbJpnRecord_t {};

// A reader state with its 151-byte text buffer.
template <class State>
class MapNameSearch_t {
public:
    MapNameSearch_t() { Point(); }
    MapNameSearch_t(MapNameSearch_t const& other) : mState(other.mState), mText(other.mText) { Point(); }
    MapNameSearch_t& operator=(MapNameSearch_t const& other) {
        if (this != &other) {
            mState = other.mState;
            mText = other.mText;
            Point();
        }
        return *this;
    }

    State& Current() { return mState; }
    State const& Current() const { return mState; }
    std::string Label() const { return std::string(mText.data()); }  // The current name as the reader wrote it.

protected:
    void Take(MapNameCriteria_t const& criteria, MDB_srt_wa_type const& sort) {
        mState.typed = TypedElements(sort, criteria.Name(), criteria.Encoding());
        mState.flags = criteria.Type();
    }

private:
    void Point() {
        mState.text = mText.data();
        mState.size = static_cast<std::uint16_t>(mText.size());
    }

    State mState{};
    std::array<char, gcIndexText> mText{};
};

class MdbCitySearch_t : public MapNameSearch_t<MDB_city_sws_type> {
public:
    MdbCitySearch_t() { Current().point = &mPoint; }
    MdbCitySearch_t(MdbCitySearch_t const& other) : MapNameSearch_t(other), mPoint(other.mPoint) {
        Current().point = &mPoint;
    }
    MdbCitySearch_t& operator=(MdbCitySearch_t const& other) {
        if (this != &other) {
            MapNameSearch_t::operator=(other);
            mPoint = other.mPoint;
            Current().point = &mPoint;
        }
        return *this;
    }

    void AcceptCriteria(MdbCityCriteria_t const& criteria, MDB_srt_wa_type const& sort) { Take(criteria, sort); }
    void ProduceResult(FoundMdbCity_t*& result) const;

private:
    MDB_upnt_type mPoint{};
};

// The Japanese searches: found by the label matched; with a label, named by it instead. A search that wraps round
// (bit 3 of its type) steps on for ever, so it remembers the first record it gave, where its results end.
template <class State, class Criteria, class Found>
class MdbJpnSearch_t : public MapNameSearch_t<State> {
public:
    void AcceptCriteria(Criteria const& criteria, MDB_srt_wa_type const& sort);
    void ProduceResult(Found*& result) const { ProduceResult(result, this->Current().name); }
    void ProduceResult(Found*& result, std::uint32_t nameLabel) const {
        if (result == nullptr) result = new Found();  // NOLINT(cppcoreguidelines-owning-memory): the caller's.
        result->index = this->Current().current;
        result->displayLabel = this->Current().name;
        result->nameLabel = nameLabel;
    }

    void NoteFirst() {
        mFirst = this->Current().current;
        mSteps = 0;
    }
    // After a step: whether it came back to the first record, or took as many steps as the level has records, which
    // only a damaged sort list makes it take without coming back.
    bool HasGoneRound(std::uint32_t records) { return this->Current().current == mFirst || ++mSteps >= records; }

private:
    std::uint32_t mFirst = 0;  // Records count from 1.
    std::uint32_t mSteps = 0;
};

using MdbJpnPrefectureSearch_t =
    MdbJpnSearch_t<MDB_prefecture_sws_type, MdbJpnPrefectureCriteria_t, FoundMdbJpnPrefecture_t>;
using MdbJpnCitySearch_t = MdbJpnSearch_t<MDB_prefecture_city_sws_type, MdbJpnCityCriteria_t, FoundMdbJpnCity_t>;
using MdbJpnHousingAreaSearch_t =
    MdbJpnSearch_t<MDB_housing_area_sws_type, MdbJpnHousingAreaCriteria_t, FoundMdbJpnHousingArea_t>;

template <class State, class Criteria, class Found>
void MdbJpnSearch_t<State, Criteria, Found>::AcceptCriteria(Criteria const& criteria, MDB_srt_wa_type const& sort) {
    this->Take(criteria, sort);
    if constexpr (requires { this->Current().prefecture; }) this->Current().prefecture = criteria.Parent();
    if constexpr (requires { this->Current().city; }) this->Current().city = criteria.Parent();
}

}  // namespace mpl
