// The postal-code, street and state searches of a family's search index: what they ask for, where they stand
// between steps and what they find. The map directory runs them; the state search walks the directory's own state
// tables rather than the reader's.
//
// The constructors upper-case the typed text; the Name setters do not.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "MDB_MdrPostcodeTypeAhead.h"
#include "MDB_MdrStreetTypeAhead.h"
#include "MPL_IndexSearch.h"

namespace mpl {

template <>
void TypeAheadSearch_t<MDB_mdr_pcode_sws_type, 1>::Point();
template <>
void TypeAheadSearch_t<MDB_mdr_street_sws_type, 1>::Point();

class PostalCodeCriteria_t {
public:
    PostalCodeCriteria_t(std::wstring const& name, std::uint32_t locale, std::uint32_t codePage,
                         std::set<std::uint32_t> const& maps, SearchType_t type);
    void Name(std::wstring const& name) { mName = CityCriteria_t::Narrow(name, mCodePage); }

    std::string const& Name() const { return mName; }
    std::uint32_t CodePage() const { return mCodePage; }
    std::vector<std::uint32_t> const& Maps() const { return mMaps; }
    SearchType_t Type() const { return mType; }

private:
    std::string mName;
    std::uint32_t mCodePage;
    std::vector<std::uint32_t> mMaps;
    SearchType_t mType;
};

struct FoundPostalCode_t {
    std::uint32_t matches = 0;
    std::uint32_t record = gcNoRecord;
    MDB_mdr_upcode_type postcode{};

    std::wstring Name(MapDirectory_t const& directory, std::uint32_t options) const;  // The options are not used.
    std::wstring DisplayName(MapDirectory_t const& directory) const { return Name(directory, 0); }
};

class PostalCodeSearch_t : public TypeAheadSearch_t<MDB_mdr_pcode_sws_type, 1> {
public:
    void AcceptCriteria(PostalCodeCriteria_t const& criteria, MDB_srt_wa_type const& sort);
    void ProduceResult(FoundPostalCode_t*& result) const;
};

class StreetCriteria_t {
public:
    StreetCriteria_t(std::wstring const& name, std::uint32_t locale, std::uint32_t codePage,
                     std::set<std::uint32_t> const& maps, SearchType_t type, CscFilterInfo_t const& locality = {});
    void Name(std::wstring const& name) { mName = CityCriteria_t::Narrow(name, mCodePage); }

    std::string const& Name() const { return mName; }
    std::uint32_t CodePage() const { return mCodePage; }
    CscFilterInfo_t const& Locality() const { return mLocality; }  // Word 2 is its id.
    std::vector<std::uint32_t> const& Maps() const { return mMaps; }
    SearchType_t Type() const { return mType; }

private:
    std::string mName;
    std::uint32_t mCodePage;
    CscFilterInfo_t mLocality;
    std::vector<std::uint32_t> mMaps;
    SearchType_t mType;
};

class StreetSearch_t : public TypeAheadSearch_t<MDB_mdr_street_sws_type, 1> {
public:
    StreetSearch_t();
    void AcceptCriteria(StreetCriteria_t const& criteria, MDB_srt_wa_type const& sort);
    void ProduceResult(FoundStreet_t*& result, MapDirectory_t const& directory) const;
};

// Selector 0x80 the states' secondary names (the part of a label after its separator), others the names; the
// directory's all-matches search also takes 0x10 for both. Search type 0 nearest, others exact.
struct StateCriteria_t {
    StateCriteria_t(std::wstring const& name, std::uint32_t locale, std::uint32_t labelSelector, SearchType_t type);

    std::wstring name;
    std::uint32_t labelSelector;
    SearchType_t type;
};

class FoundState_t {
public:
    FoundState_t() = default;
    FoundState_t(std::wstring name, MDB_mdr_ustate_alpha_spl_type const& spelled, std::uint32_t record, bool secondary)
        : mName(std::move(name)), mLabel(spelled.lbl), mRecord(record), mSecondary(secondary) {}
    FoundState_t(std::wstring name, std::uint32_t label, bool secondary)
        : mName(std::move(name)), mLabel(label), mSecondary(secondary) {}

    std::wstring const& Text() const { return mName; }
    std::uint32_t Label() const { return mLabel; }
    std::uint32_t Record() const { return mRecord; }  // The spelled state; 0 in the older tables.
    bool IsSecondary() const { return mSecondary; }

    std::wstring Name(MapDirectory_t const& directory, std::uint32_t options) const;  // 0x800: title case.
    // The name with its other form in parentheses where the label has one that differs.
    std::wstring DisplayName(MapDirectory_t const& directory) const;

private:
    std::wstring mName;
    std::uint32_t mLabel = gcNoRecord;
    std::uint32_t mRecord = 0;
    bool mSecondary = false;
};

struct MDB_mdr_state_sws_type {
    std::wstring name;
    SearchType_t type = 3;
    std::uint32_t labelSelector = 0xFFFFFFFF;
    std::uint32_t index = 0;
    FoundState_t current;
};

class StateSearch_t : public MDB_mdr_state_sws_type {
public:
    void AcceptCriteria(StateCriteria_t const& criteria);
    void ProduceResult(FoundState_t*& result) const;
};

}  // namespace mpl
