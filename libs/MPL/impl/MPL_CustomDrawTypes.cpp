/*
 * Looks up the custom drawing styles in a family's TYP file and expands them into pixels for day
 * or night. A caller first finds a style by type and subtype, or by a point's brand, and then
 * passes the record found back to have its pattern or symbol expanded. Lookups through an object
 * that is not open find nothing instead of failing, so a family without a TYP file needs no
 * special case. The objects come from a cache keyed by family and thread, which DescribeType also
 * uses to turn a type into text.
 */
#include "MPL_CustomDrawTypes.h"

#include <map>
#include <memory>
#include <utility>

#include "GLO_Assert.h"
#include "GLO_Encoding.h"
#include "MPB_Exception.h"
#include "MPB_TextHooks.h"
#include "MPL_Map.h"
#include "TDB_ProductId.h"
#include "TDB_Registry.h"
#include "THR_CriticalSection.h"
#include "WIN_Application.h"
#include "WIN_Path.h"
#include "labels/MDB_Details.h"

namespace mpl {
namespace {

// Room for the types and masks of one layer; the reader is given this as the capacity of both
// arrays.
constexpr std::uint32_t cLayerTypes = 72;
// Marks a point without a brand. It is also preset before the lookup, so a result left untouched
// reads as no brand.
constexpr std::uint32_t cNoBrand = 0xFFFFFFFF;

// Main set for the day, the alternate one for the night.
std::uint8_t SetOf(bool day) {
    return day ? 1 : 0;
}

// The set that a symbol is read in: the night one only where the image has a night bitmap of its own.
bool UsesDaySet(MDB_typ_image_info_type const& image, bool day) {
    return day || image.alt_bpp == 0;
}

// Tells found from not found: 0 is found, and an end status that MdbAssert lets through means that
// there is no such record.
bool Defined(int status) {
    MdbAssert(status, MdbReturnCodes_t::EndAllowed, 0);
    return status == 0;
}

}  // namespace

// The brand image wins over the custom one, in the same order as in GetPointSymbol, so the size
// belongs to the symbol that will be expanded. Without either image both sizes are 0 and the
// result is false.
bool CustomDrawPoint_t::GetSize(std::uint32_t& width, std::uint32_t& height) const {
    width = height = 0;
    if (mBrand.IsKnown()) {
        width = mBrand.Value().width;
        height = mBrand.Value().height;
    } else if (mCustom.IsKnown()) {
        width = mCustom.Value().image.width;
        height = mCustom.Value().image.height;
    }
    return height != 0;
}

void CustomDrawTypes_t::Open(std::wstring const& path) {
    Close();
    win::WPath_t const parts(path);
    MDB_user_hndl_type handle;
    handle.base_path = parts.Folder();
    // The reader takes the folder and the file name apart, and the folder needs its closing slash:
    // "/maps" becomes "/maps/". An empty folder stays empty, as a lone slash would name the root.
    if (!handle.base_path.empty() && handle.base_path.back() != L'/') handle.base_path += L'/';
    std::string const name = glo::string(parts.BaseName() + parts.Extension(), win::AsciiEncoding());
    // Unlike in the lookups, every nonzero status is an error here, and the exception carries the
    // full path.
    if (int const status = MDB_typ_open(&mTyp, name.c_str(), handle); status != 0) {
        throw MdbException_t(status, L"Path: " + path);
    }
}

void CustomDrawTypes_t::Close() {
    // Does nothing on an object that is not open, which lets Open call it first even on a new one.
    if (IsOpen()) MDB_typ_close(&mTyp);
}

bool CustomDrawTypes_t::IsOpen() const {
    return MDB_fopen_chk(mTyp.file);
}

void CustomDrawTypes_t::GetAreaInfo(std::uint16_t type, std::uint8_t subtype,
                                    glo::Optional_t<MDB_typ_carea_type>& style) const {
    // Made unknown before anything else, so that no earlier value survives a closed file or a type
    // without a style.
    style.MakeUnknown();
    if (!IsOpen()) return;
    MDB_typ_carea_type found{};
    if (Defined(MDB_typ_get_carea_info(&mTyp, type, subtype, &found))) style = found;
}

void CustomDrawTypes_t::GetLineInfo(std::uint16_t type, std::uint8_t subtype,
                                    glo::Optional_t<MDB_typ_cline_type>& style) const {
    style.MakeUnknown();
    if (!IsOpen()) return;
    MDB_typ_cline_type found{};
    if (Defined(MDB_typ_get_cline_info(&mTyp, type, subtype, &found))) style = found;
}

// Unlike the area and line lookups, this one leaves `point` as it was when nothing is found, so a
// caller who wants to test the result passes a fresh one.
void CustomDrawTypes_t::GetPointInfo(std::uint16_t type, std::uint8_t subtype, CustomDrawPoint_t& point) const {
    if (!IsOpen()) return;
    MDB_typ_cpnt_info_type found{};
    if (Defined(MDB_typ_get_cpnt_info(&mTyp, type, subtype, &found))) point.CustomImageInfo() = found;
}

// The size plays no part: a custom style is found by type and subtype alone.
bool CustomDrawTypes_t::GetPointCustomInfo(Point_t const& point, std::uint32_t, std::uint32_t,
                                           MDB_typ_cpnt_info_type& info) const {
    if (!IsOpen()) return false;
    return Defined(MDB_typ_get_cpnt_info(&mTyp, point.point.values.type, point.point.values.subtype, &info));
}

bool CustomDrawTypes_t::GetPointBrandedInfo(Point_t const& point, Map_t const& map, std::uint32_t width,
                                            std::uint32_t height, MDB_typ_image_info_type& info) const {
    if (!IsOpen()) return false;
    std::uint32_t brand = cNoBrand;
    // Any failure to read the brand counts as no brand, so the caller can still fall back on the
    // custom style.
    if (MDB_get_brand_id(map.WorkArea(), &point.point, &brand) != 0 || brand == cNoBrand) return false;
    // Two tries that differ only in the fourth argument; the second runs only when the first finds
    // no image.
    return MDB_typ_get_cbrand_image_info(brand, &mTyp, &info, 1, width, height) == 0 ||
           MDB_typ_get_cbrand_image_info(brand, &mTyp, &info, 0, width, height) == 0;
}

// Fills in whatever is found, possibly both images; which one is drawn is decided later, in
// GetPointSymbol.
void CustomDrawTypes_t::GetPointInfo(Point_t const& point, Map_t const& map, std::uint32_t width, std::uint32_t height,
                                     CustomDrawPoint_t& drawn) const {
    MDB_typ_image_info_type brand{};
    if (GetPointBrandedInfo(point, map, width, height, brand)) drawn.BrandImageInfo() = brand;
    MDB_typ_cpnt_info_type custom{};
    if (GetPointCustomInfo(point, width, height, custom)) drawn.CustomImageInfo() = custom;
}

bool CustomDrawTypes_t::GetPointCustomSymbolInfo(MDB_typ_cpnt_info_type const& style, bool day,
                                                 MDB_typ_image_type& image) const {
    if (!IsOpen()) return false;
    return Defined(MDB_typ_get_cpnt_sym(&mTyp, &style, &image, SetOf(UsesDaySet(style.image, day))));
}

bool CustomDrawTypes_t::GetPointBrandSymbolInfo(MDB_typ_image_info_type const& brand, bool day,
                                                MDB_typ_image_type& image) const {
    if (!IsOpen()) return false;
    return Defined(MDB_typ_get_cbrand_image(&mTyp, &brand, &image, SetOf(UsesDaySet(brand, day))));
}

bool CustomDrawTypes_t::GetDescription(std::uint32_t reference, char* buffer, std::uint32_t length) const {
    if (!IsOpen()) return false;
    return Defined(MDB_typ_get_desc(&mTyp, reference, static_cast<std::uint8_t>(MDB_get_language()), buffer, length));
}

bool CustomDrawTypes_t::GetAreaPattern(glo::Optional_t<MDB_typ_carea_type> const& style, bool day,
                                       std::uint32_t* pixels) const {
    // Works on the style record alone, so no open file is needed, but the style has to be known.
    // The caller provides the room for the pixels.
    return MDB_typ_expand_carea_info(&style.Value(), SetOf(day), pixels) == 0;
}

bool CustomDrawTypes_t::GetLinePattern(glo::Optional_t<MDB_typ_cline_type> const& style, bool day,
                                       std::uint32_t* pixels) const {
    return MDB_typ_expand_cline_info(&style.Value(), SetOf(day), pixels) == 0;
}

bool CustomDrawTypes_t::GetPointSymbol(CustomDrawPoint_t const& point, bool day, std::uint32_t* pixels) const {
    // At least one image has to be known, since the last line reads the custom one without asking.
    glo::Assert(point.IsCustomDrawn());
    if (point.BrandImageInfo().IsKnown()) return GetPointBrandSymbol(point.BrandImageInfo().Value(), day, pixels);
    return GetPointCustomSymbol(point.CustomImageInfo().Value(), day, pixels);
}

bool CustomDrawTypes_t::GetPointBrandSymbol(MDB_typ_image_info_type const& brand, bool day,
                                            std::uint32_t* pixels) const {
    // A whole point style around the brand's image: what it does not say stays 0.
    MDB_typ_cpnt_info_type style{};
    style.image = brand;
    return ExpandSymbol(style, day, true, pixels);
}

bool CustomDrawTypes_t::GetPointCustomSymbol(MDB_typ_cpnt_info_type const& style, bool day,
                                             std::uint32_t* pixels) const {
    return ExpandSymbol(style, day, false, pixels);
}

// Sizes a colour table and a bitmap for the chosen set, has the reader fill them, and expands both
// into `pixels`. The brand flag only selects which reader call fills them.
bool CustomDrawTypes_t::ExpandSymbol(MDB_typ_cpnt_info_type const& style, bool day, bool brand,
                                     std::uint32_t* pixels) const {
    MDB_typ_image_info_type const& info = style.image;
    bool const daySet = UsesDaySet(info, day);
    std::uint32_t const colours = daySet ? info.main_count : info.alt_count;
    std::uint32_t const bpp = daySet ? info.main_bpp : info.alt_bpp;
    // Rows are padded to whole bytes: 4 bits per pixel at width 5 make (20 + 7) / 8 = 3 bytes a
    // row, so 9 bytes at height 3.
    std::uint32_t bitmapLength = info.height * ((bpp * info.width + 7) / 8);
    std::vector<std::uint32_t> colourTable;
    // A bitmap without a colour count has its pixels in the colour table instead: a 16 by 16 image
    // gets 256 table entries and no bitmap bytes.
    if (colours == 0 && bitmapLength != 0) {
        colourTable.resize(std::size_t{info.width} * info.height);  // Direct colours, one per pixel.
        bitmapLength = 0;
    } else {
        colourTable.resize(colours);
    }
    std::vector<std::uint8_t> bitmap(bitmapLength);
    // An empty vector may return any pointer from data(), so an absent buffer is passed as null
    // explicitly.
    MDB_typ_image_type image{colourTable.empty() ? nullptr : colourTable.data(),
                             static_cast<std::uint32_t>(colourTable.size()), bitmap.empty() ? nullptr : bitmap.data(),
                             bitmapLength};
    // Both calls pick the set by the same UsesDaySet rule as above, so the buffers fit the set
    // that is read. Changing the rule in one place only would break that.
    bool const read = brand ? GetPointBrandSymbolInfo(info, day, image) : GetPointCustomSymbolInfo(style, day, image);
    if (!read) return false;
    return MDB_typ_expand_cpnt_info(&style, &image, SetOf(daySet), pixels) == 0;
}

// Appends one filter per layer to `layers`, without clearing it first. The cursor carries the
// reader's position from one call to the next.
void CustomDrawTypes_t::GetAreaZOrder(bool inFileOrder, std::vector<Filter_t>& layers) const {
    if (!IsOpen()) return;
    std::uint32_t cursor = 0;
    std::uint16_t types[cLayerTypes];
    std::uint32_t masks[cLayerTypes];
    // Each call takes at least one record, so the walk ends within the section's record count.
    auto const& v = mTyp.values;
    // A record size of 0 would divide by zero; it gives 0 records, and the loop below still makes
    // one call.
    std::uint32_t const records = v.draw_order_record_size == 0 ? 0 : v.draw_order_size / v.draw_order_record_size;
    // One call more than there are records leaves room for the call that reports the end: 40 bytes
    // of 5-byte records allow 9 calls.
    for (std::uint32_t calls = 0; calls <= records; ++calls) {
        std::uint32_t count = 0;
        int const status =
            MDB_typ_read_area_lyrs(&mTyp, &cursor, types, masks, &count, cLayerTypes, inFileOrder ? 0 : 1);
        MdbAssert(status, MdbReturnCodes_t::EndAllowed, 0);
        if (status != 0) return;
        Filter_t layer(Filter_t::Inclusive);
        // The second bound keeps the loop inside the two arrays whatever count comes back.
        for (std::uint32_t i = 0; i < count && i < cLayerTypes; ++i) {
            FilterElement_t element(types[i], nullptr, 0);
            element.insert(masks[i]);
            layer.insert(element);
        }
        layers.push_back(std::move(layer));
    }
}

namespace {

// One handle per family and thread, kept until exit.
class CustomDrawTypesCache_t {
public:
    CustomDrawTypes_t* Get(std::uint16_t family) {
        // Held while the file is opened too, so the lookup and the insertion are one step for all
        // threads.
        thr::SmartCriticalSection_t const lock(mSection);
        auto const key = std::pair(family, win::GetThreadId());
        if (auto const found = mHandles.find(key); found != mHandles.end()) return found->second.get();
        // Kept only once it is open, or known to have nothing to open: a failure to read the families or the TYP
        // is the caller's, and the next call tries again, where a closed handle would stand for no custom types.
        auto handle = std::make_unique<CustomDrawTypes_t>();
        tdb::Families_t const& families = tdb::Registry().Families();
        if (auto const found = families.find(family); found != families.end() && found->second.TypFile().IsKnown()) {
            handle->Open(found->second.TypFile().Value());
        }
        // The map holds pointers and nothing here removes an entry, so the address handed out
        // stays good while the map grows.
        return mHandles.emplace(key, std::move(handle)).first->second.get();
    }

private:
    thr::CriticalSection_t mSection;
    std::map<std::pair<std::uint16_t, std::uint32_t>, std::unique_ptr<CustomDrawTypes_t>> mHandles;
};

}  // namespace

// The cache keeps ownership, so callers must not delete the result. It is not null, but may be a
// closed object.
CustomDrawTypes_t* CustomDrawTypes(std::uint16_t familyId) {
    static CustomDrawTypesCache_t cache;
    return cache.Get(familyId);
}

// The width of the argument picks the overload: a family id held in 32 bits would land here and be
// taken for a product id.
CustomDrawTypes_t* CustomDrawTypes(std::uint32_t productId) {
    return CustomDrawTypes(tdb::GetIdFamilyComponent(productId));
}

// Writes the description into `buffer` and returns the code page needed to read it, or nothing
// when there is no description.
std::optional<std::uint16_t> DescribeType(std::uint16_t family, std::uint8_t kind, std::uint16_t type,
                                          std::uint8_t subtype, char* buffer, std::uint32_t length) {
    CustomDrawTypes_t const* const types = CustomDrawTypes(family);
    // This start value covers an unknown kind, a type without a style and a style without a
    // description alike; all three end in nullopt below.
    std::uint32_t description = MDB_TYP_NONE;
    if (kind == MDB_TYP_AREA) {
        glo::Optional_t<MDB_typ_carea_type> style;
        types->GetAreaInfo(type, subtype, style);
        if (style.IsKnown()) description = style.Value().desc_offset;
    } else if (kind == MDB_TYP_LINE) {
        glo::Optional_t<MDB_typ_cline_type> style;
        types->GetLineInfo(type, subtype, style);
        if (style.IsKnown()) description = style.Value().desc_offset;
    } else if (kind == MDB_TYP_POINT) {
        CustomDrawPoint_t point;
        types->GetPointInfo(type, subtype, point);
        if (point.CustomImageInfo().IsKnown()) description = point.CustomImageInfo().Value().desc_offset;
    }
    if (description == MDB_TYP_NONE || !types->GetDescription(description, buffer, length)) return std::nullopt;
    return types->CodePage();
}

}  // namespace mpl
