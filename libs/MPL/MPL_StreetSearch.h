// The postal-code and street searches of a family's search index: what they ask for, where they stand between steps
// and what they find. The map directory runs them. The state search, which walks the directory's own state tables
// rather than the reader's, shares its kind with the country search (MPL_IndexSearch.h).
//
// The constructors upper-case the typed text; the Name setters do not.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "MPL_IndexSearch.h"
#include "index/MDB_MdrPostcodeTypeAhead.h"
#include "index/MDB_MdrStreetTypeAhead.h"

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

}  // namespace mpl
