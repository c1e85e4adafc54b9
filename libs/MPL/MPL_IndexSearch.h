// What a search of a family's search index asks for (criteria), where it stands between steps (search objects) and
// what it finds (found objects, which can name themselves). The map directory runs them: it hands the criteria to the
// search object's AcceptCriteria, steps the index reader, and lets ProduceResult fill a found object.
//
// Names reach the index as narrow text in its code page: the constructors upper-case them, the Name setters do not.
// A search state keeps pointers into its criteria, so the criteria must outlive every step of the search.
#pragma once

#include <array>
#include <cstdint>
#include <set>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "MPL_Features.h"
#include "index/MDB_MdrAddressSearch.h"
#include "index/MDB_MdrCityTypeAhead.h"
#include "index/MDB_MdrFeatTypeAhead.h"
#include "index/MDB_MdrLocalities.h"
#include "index/MDB_MdrPostcodeTypeAhead.h"
#include "index/MDB_MdrRecords.h"
#include "index/MDB_MdrTypeAhead.h"

namespace mpl {

class MapDirectory_t;
class MdrFilter_t;

using CscFilterInfo_t = MDB_mdr_csc_fltr_type;  // A city, state or country filter, handed to the index unchanged.
using SearchType_t = std::uint32_t;             // The index's search flags.

// A street that a street search found: its index record number first, then the locality it was found in.
struct FoundStreet_t {
    std::uint32_t record = 0xFFFFFFFF;
    MDB_mdr_ustreet_type street{};
    std::uint8_t kind = 0;  // Of the locality: 0 none, 1 city, 2 state, 3 country.
    bool hasBlock = false;
    MDB_mdr_city_lloc_blk_info_type block{};

    std::wstring Name(MapDirectory_t const& directory, std::uint32_t options) const;
    std::wstring DisplayName(MapDirectory_t const& directory) const { return Name(directory, 0x824); }
};

inline constexpr std::uint32_t gcNoRecord = 0xFFFFFFFF;
inline constexpr std::size_t gcIndexText = 151;  // The index reader keeps 150 bytes of a text and its terminator.

class CityCriteria_t {
public:
    CityCriteria_t(std::wstring const& name, CscFilterInfo_t const& region, std::uint32_t locale,
                   std::uint32_t codePage, std::set<std::uint32_t> const& maps, SearchType_t type, bool withStreets);
    void Name(std::wstring const& name) { mName = Narrow(name, mCodePage); }

    std::string const& Name() const { return mName; }
    std::uint32_t CodePage() const { return mCodePage; }
    CscFilterInfo_t const& Region() const { return mRegion; }
    std::vector<std::uint32_t> const& Maps() const { return mMaps; }
    SearchType_t Type() const { return mType; }
    bool WithStreets() const { return mWithStreets; }

    static std::string Narrow(std::wstring const& name, std::uint32_t codePage);

private:
    std::string mName;
    std::uint32_t mCodePage;
    CscFilterInfo_t mRegion;
    std::vector<std::uint32_t> mMaps;
    SearchType_t mType;
    bool mWithStreets;
};

class FeatureCriteria_t {
public:
    FeatureCriteria_t(std::wstring const& name, std::uint32_t locale, std::uint32_t codePage, MdrFilter_t const& types,
                      CscFilterInfo_t const& region, std::set<std::uint32_t> const& maps, SearchType_t type);
    void Name(std::wstring const& name) { mName = CityCriteria_t::Narrow(name, mCodePage); }
    void MapSet(std::set<std::uint32_t> const& maps) { mMaps.assign(maps.begin(), maps.end()); }

    std::string const& Name() const { return mName; }
    std::uint32_t CodePage() const { return mCodePage; }
    // The reader moves through the elements as it searches: they are the search's, not the caller's.
    std::vector<MDB_mdr_feat_grp_sws_type>& Types() const { return mTypes; }
    CscFilterInfo_t const& Region() const { return mRegion; }
    std::vector<std::uint32_t> const& Maps() const { return mMaps; }
    SearchType_t Type() const { return mType; }

private:
    std::string mName;
    std::uint32_t mCodePage;
    mutable std::vector<MDB_mdr_feat_grp_sws_type> mTypes;
    CscFilterInfo_t mRegion;
    std::vector<std::uint32_t> mMaps;
    SearchType_t mType;
};

class EuroPostalCodeCriteria_t {
public:
    EuroPostalCodeCriteria_t(std::wstring const& name, std::uint32_t locale, std::uint32_t codePage,
                             std::set<std::uint32_t> const& maps, SearchType_t type);
    void Name(std::wstring const& name) { mName = CityCriteria_t::Narrow(name, mCodePage); }

    std::string const& Name() const { return mName; }
    std::vector<std::uint32_t> const& Maps() const { return mMaps; }
    SearchType_t Type() const { return mType; }

private:
    std::string mName;
    std::uint32_t mCodePage;
    std::vector<std::uint32_t> mMaps;
    SearchType_t mType;
};

// A search of the directory's country or state tables: the name in capitals, the table (selector 0x80 the secondary
// names, the part of a label after its separator such as an abbreviation; others the names; the directory's
// all-matches search also takes 0x10 for both) and the search type (0 nearest, others exact). The locale is not used.
struct RegionCriteria_t {
    RegionCriteria_t(std::wstring const& name, std::uint32_t locale, std::uint32_t labelSelector, SearchType_t type);

    std::wstring name;
    std::uint32_t labelSelector;
    SearchType_t type;
};
using CountryCriteria_t = RegionCriteria_t;
using StateCriteria_t = RegionCriteria_t;

struct AddressCriteria_t {
    AddressCriteria_t(std::wstring const& number, FoundStreet_t const& street, std::uint32_t city,
                      std::uint32_t postcode, std::uint32_t codePage, std::set<std::uint32_t> const& maps);

    std::string text;  // Not upper-cased: house numbers tell letters apart.
    std::uint32_t street;
    std::uint32_t city;      // gcNoRecord: none.
    std::uint32_t postcode;  // gcNoRecord: none.
    std::vector<std::uint32_t> maps;
};

struct EuroAddressCriteria_t {
    EuroAddressCriteria_t(std::wstring const& text, std::uint32_t finder, std::uint32_t codePage,
                          std::set<std::uint32_t> const& maps);

    std::string text;
    std::uint32_t finder;
    std::vector<std::uint32_t> maps;
};

struct IntersectionCriteria_t {
    IntersectionCriteria_t(FoundStreet_t const& first, FoundStreet_t const& second, std::uint32_t city,
                           std::uint32_t postcode, std::set<std::uint32_t> const& maps);

    std::uint32_t first, second;
    std::uint32_t city;
    std::uint32_t postcode;
    std::vector<std::uint32_t> maps;
};

// The collation elements that the index compares of a typed text: those of its first 150 bytes, cut at a character.
std::uint8_t TypedElements(MDB_srt_wa_type const& sort, std::string const& text, std::uint32_t codePage);

// A type-ahead state with its text buffers. Copies point at their own buffers and go on from the same position.
template <class State, std::size_t Buffers>
class TypeAheadSearch_t {
public:
    TypeAheadSearch_t() { Point(); }
    TypeAheadSearch_t(TypeAheadSearch_t const& other) : mState(other.mState), mBuffers(other.mBuffers) { Point(); }
    TypeAheadSearch_t& operator=(TypeAheadSearch_t const& other) {
        if (this != &other) {
            mState = other.mState;
            mBuffers = other.mBuffers;
            Point();
        }
        return *this;
    }

    State& Current() { return mState; }
    State const& Current() const { return mState; }
    char* Buffer(std::size_t n) { return mBuffers[n].data(); }

private:
    void Point();

    State mState{};
    std::array<std::array<char, gcIndexText>, Buffers> mBuffers{};
};

class FoundCity_t;
class FoundFeature_t;
class FoundEuroPostalCode_t;

class CitySearch_t : public TypeAheadSearch_t<MDB_mdr_city_sws_type, 3> {
public:
    void AcceptCriteria(CityCriteria_t const& criteria, MDB_srt_wa_type const& sort);
    void ProduceResult(FoundCity_t*& result) const;
};

class FeatureSearch_t : public TypeAheadSearch_t<MDB_mdr_feat_sws_type, 1> {
public:
    void AcceptCriteria(FeatureCriteria_t const& criteria, MDB_srt_wa_type const& sort);
    void ProduceResult(FoundFeature_t*& result, MapDirectory_t const& directory) const;
};

class EuroPostalCodeSearch_t : public TypeAheadSearch_t<MDB_mdr_pcode_fndr_sws_type, 1> {
public:
    void AcceptCriteria(EuroPostalCodeCriteria_t const& criteria, MDB_srt_wa_type const& sort);
    void ProduceResult(FoundEuroPostalCode_t*& result) const;
};

// A result list that the index fills whole, handed out one entry at a time.
template <class Result>
class ListSearch_t {
public:
    static constexpr std::size_t cResults = 150;

    std::vector<Result>& Results() { return mResults; }
    void ClearIndex() { mIndex = 0; }
    ListSearch_t& Increment() {
        ++mIndex;
        return *this;
    }
    bool AtEnd() const { return mIndex >= mResults.size(); }
    Result const& Current() const;  // Asserts that the cursor is on a result.

private:
    std::vector<Result> mResults = std::vector<Result>(cResults);
    std::size_t mIndex = 0;
};

using AddressSearch_t = ListSearch_t<MDB_mdr_ainfo_type>;
using IntersectionSearch_t = ListSearch_t<MDB_mdr_iinfo_type>;

class FoundCity_t {
public:
    std::uint32_t record = gcNoRecord;
    std::uint32_t region = gcNoRecord;

    std::wstring Name(MapDirectory_t const& directory, std::uint32_t options) const;
    std::wstring DisplayName(MapDirectory_t const& directory) const { return Name(directory, 0x800); }
};

class FoundFeature_t {
public:
    FoundFeature_t(std::uint32_t featureRecord = gcNoRecord, std::uint8_t featureType = 0, std::uint8_t sub = 0)
        : record(featureRecord), type(featureType), subtype(sub) {}

    std::uint32_t record;
    MDB_mdr_ufeat_type feature{};
    std::uint8_t type;
    std::uint8_t subtype;

    std::wstring Name(MapDirectory_t const& directory, std::uint32_t options) const;
    std::wstring DisplayName(MapDirectory_t const& directory) const { return Name(directory, 0x802); }
};

class FoundEuroPostalCode_t {
public:
    std::uint8_t exact = 0;
    std::uint32_t record = gcNoRecord;
    MDB_mdr_upcode_fndr_type finder{};

    std::wstring Name(MapDirectory_t const& directory, std::uint32_t options) const;
    std::wstring DisplayName(MapDirectory_t const& directory) const { return Name(directory, 0); }
};

enum class Region_t { country, state };

// An entry of the directory's country or state tables: a name or, when secondary, the part of a label after its
// separator; the label it comes from, and the spelled record it stands for (0 in the older tables). A country
// title-cases through the wide title case, a state in the directory's code page.
template <Region_t Kind>
class FoundRegion_t {
public:
    using Spelled_t =
        std::conditional_t<Kind == Region_t::country, MDB_mdr_ucntry_alpha_spl_type, MDB_mdr_ustate_alpha_spl_type>;

    FoundRegion_t() = default;
    FoundRegion_t(std::wstring name, std::uint32_t label, std::uint32_t record, bool secondary)
        : mName(std::move(name)), mLabel(label), mRecord(record), mSecondary(secondary) {}
    FoundRegion_t(std::wstring name, std::uint32_t label, bool secondary)
        : FoundRegion_t(std::move(name), label, 0, secondary) {}
    // The label and the primary-record field of a spelled record.
    FoundRegion_t(std::wstring name, Spelled_t const& spelled, bool secondary)
        : FoundRegion_t(std::move(name), spelled.lbl, PrimaryRecord(spelled), secondary) {}

    std::wstring const& Text() const { return mName; }
    std::uint32_t Label() const { return mLabel; }
    std::uint32_t Record() const { return mRecord; }
    bool IsSecondary() const { return mSecondary; }

    std::wstring Name(MapDirectory_t const& directory, std::uint32_t options) const;  // 0x800: title case.
    // The name with its other form in parentheses where the label has one that differs.
    std::wstring DisplayName(MapDirectory_t const& directory) const;

private:
    static std::uint32_t PrimaryRecord(Spelled_t const& spelled) {
        if constexpr (Kind == Region_t::country) {
            return spelled.sec_first_cntry_lloc;
        } else {
            return spelled.sec_first_state_lloc;
        }
    }
    static std::wstring Titled(MapDirectory_t const& directory, std::wstring const& text);

    std::wstring mName;
    std::uint32_t mLabel = gcNoRecord;
    std::uint32_t mRecord = 0;
    bool mSecondary = false;
};
using FoundCountry_t = FoundRegion_t<Region_t::country>;
using FoundState_t = FoundRegion_t<Region_t::state>;

// The state of a search over one of the directory's region tables.
template <class Found>
struct RegionSearchState_t {
    std::wstring name;
    SearchType_t type = 3;
    std::uint32_t labelSelector = 0xFFFFFFFF;
    std::uint32_t index = 0;
    Found current;
};
using MDB_mdr_country_sws_type = RegionSearchState_t<FoundCountry_t>;
using MDB_mdr_state_sws_type = RegionSearchState_t<FoundState_t>;

template <class Found>
class RegionSearch_t : public RegionSearchState_t<Found> {
public:
    void AcceptCriteria(RegionCriteria_t const& criteria) {
        this->name = criteria.name;
        this->type = criteria.type;
        this->labelSelector = criteria.labelSelector;
    }
    void ProduceResult(Found*& result) const {
        if (result == nullptr) {
            result = new Found(this->current);  // NOLINT(cppcoreguidelines-owning-memory): the caller's.
        } else {
            *result = this->current;
        }
    }
};
using CountrySearch_t = RegionSearch_t<FoundCountry_t>;
using StateSearch_t = RegionSearch_t<FoundState_t>;

}  // namespace mpl
