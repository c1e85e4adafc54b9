// A family's custom draw types: its TYP file, opened once per family and thread. It says how area, line and point
// types are drawn and named, expands their patterns and symbols into pixels (colours as the reader gives them), and
// turns the area draw order into filters.
//
//     mpl::CustomDrawTypes_t* const types = mpl::CustomDrawTypes(familyId);  // never null; closed without a TYP file
//     glo::Optional_t<MDB_typ_carea_type> style;
//     types->GetAreaInfo(0x4A, 0, style);
//
// Every lookup on a closed handle finds nothing. Statuses 3 and 4 of the reader mean "not defined"; other failures
// raise MdbException_t.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "GLO_Optional.h"
#include "MPB_Filter.h"
#include "MPL_Features.h"
#include "styles/MDB_DrawTypes.h"

namespace mpl {

class Map_t;

// How one point is drawn: its own symbol, its brand's, or both.
class CustomDrawPoint_t {
public:
    glo::Optional_t<MDB_typ_cpnt_info_type>& CustomImageInfo() { return mCustom; }
    glo::Optional_t<MDB_typ_cpnt_info_type> const& CustomImageInfo() const { return mCustom; }
    glo::Optional_t<MDB_typ_image_info_type>& BrandImageInfo() { return mBrand; }
    glo::Optional_t<MDB_typ_image_info_type> const& BrandImageInfo() const { return mBrand; }

    bool IsCustomDrawn() const { return mCustom.IsKnown() || mBrand.IsKnown(); }
    // The brand image's size when there is one, else the custom image's, else 0 by 0. True when the height is not 0.
    bool GetSize(std::uint32_t& width, std::uint32_t& height) const;

private:
    glo::Optional_t<MDB_typ_cpnt_info_type> mCustom;
    glo::Optional_t<MDB_typ_image_info_type> mBrand;
};

class CustomDrawTypes_t {
public:
    CustomDrawTypes_t() = default;
    explicit CustomDrawTypes_t(std::wstring const& path) { Open(path); }
    CustomDrawTypes_t(CustomDrawTypes_t const&) = delete;
    CustomDrawTypes_t& operator=(CustomDrawTypes_t const&) = delete;
    ~CustomDrawTypes_t() { Close(); }

    void Open(std::wstring const& path);  // MdbException_t "Path: " and the path.
    void Close();
    bool IsOpen() const;
    std::uint16_t CodePage() const { return mTyp.values.code_page; }

    void GetAreaInfo(std::uint16_t type, std::uint8_t subtype, glo::Optional_t<MDB_typ_carea_type>& style) const;
    void GetLineInfo(std::uint16_t type, std::uint8_t subtype, glo::Optional_t<MDB_typ_cline_type>& style) const;
    void GetPointInfo(std::uint16_t type, std::uint8_t subtype, CustomDrawPoint_t& point) const;
    bool GetPointCustomInfo(Point_t const& point, std::uint32_t width, std::uint32_t height,
                            MDB_typ_cpnt_info_type& info) const;
    // The point's brand from the map, then the brand's image nearest the size.
    bool GetPointBrandedInfo(Point_t const& point, Map_t const& map, std::uint32_t width, std::uint32_t height,
                             MDB_typ_image_info_type& info) const;
    void GetPointInfo(Point_t const& point, Map_t const& map, std::uint32_t width, std::uint32_t height,
                      CustomDrawPoint_t& drawn) const;
    bool GetPointCustomSymbolInfo(MDB_typ_cpnt_info_type const& style, bool day, MDB_typ_image_type& image) const;
    bool GetPointBrandSymbolInfo(MDB_typ_image_info_type const& brand, bool day, MDB_typ_image_type& image) const;
    // In the user's language where the TYP has it; the text is in the TYP's code page.
    bool GetDescription(std::uint32_t reference, char* buffer, std::uint32_t length) const;

    // Pixels: 32 × 32 for an area, 32 × rows for a line, width × height for a symbol.
    bool GetAreaPattern(glo::Optional_t<MDB_typ_carea_type> const& style, bool day, std::uint32_t* pixels) const;
    bool GetLinePattern(glo::Optional_t<MDB_typ_cline_type> const& style, bool day, std::uint32_t* pixels) const;
    bool GetPointSymbol(CustomDrawPoint_t const& point, bool day, std::uint32_t* pixels) const;
    bool GetPointBrandSymbol(MDB_typ_image_info_type const& brand, bool day, std::uint32_t* pixels) const;
    bool GetPointCustomSymbol(MDB_typ_cpnt_info_type const& style, bool day, std::uint32_t* pixels) const;

    // Appends one inclusive filter per draw-order layer, from the first layer or from the last.
    void GetAreaZOrder(bool inFileOrder, std::vector<Filter_t>& layers) const;

private:
    bool ExpandSymbol(MDB_typ_cpnt_info_type const& style, bool day, bool brand, std::uint32_t* pixels) const;

    MDB_typ_wa_type mTyp;
};

// The calling thread's handle for the family, opened on first use from the family's TYP file; kept until exit. A
// family without one, or an unknown one, gets a closed handle. A TYP that fails to open, or families that cannot be
// read, raise their error and leave nothing kept: the next call tries again.
CustomDrawTypes_t* CustomDrawTypes(std::uint16_t familyId);
CustomDrawTypes_t* CustomDrawTypes(std::uint32_t productId);

// The reader's describe-type callback: the description of a type in the calling thread's handle of the family, and
// the TYP's code page; nothing when the TYP does not describe it.
std::optional<std::uint16_t> DescribeType(std::uint16_t family, std::uint8_t kind, std::uint16_t type,
                                          std::uint8_t subtype, char* buffer, std::uint32_t length);

}  // namespace mpl
