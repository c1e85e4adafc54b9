/*
 * Turns the first record of a TDB file into a product header. The fixed fields come first; then
 * the record either goes on with a data version and a family name or ends, in which case a table
 * of early products supplies both. Optional fields follow, each keeping its default once the
 * record runs out. The names stay bytes until last, because the code page that decodes them is one
 * of the optional fields.
 */
#include "TDB_ProductHeader.h"

#include <algorithm>
#include <string_view>

#include "GLO_Date.h"
#include "TDB_Exception.h"
#include "TDB_Record.h"

namespace tdb {
namespace {

// Versions count hundredths, so 4.99 is the last one read and 5.00 is refused.
constexpr std::uint16_t cFirstUnsupportedVersion = 500;

// What these have when their headers do not say.
constexpr std::uint32_t cProductWithNodeBits = GetProductId(2, 1);
constexpr std::uint8_t cItsNodeBits = 24;
constexpr std::uint16_t cFamiliesWithoutOption[] = {8, 11, 13, 27, 28, 29, 37, 38, 41, 42, 46, 49, 50, 58, 59, 60};

// The earliest products, whose headers end after their names.
struct LegacyProduct_t {
    std::string_view name;
    std::string_view familyName;
    std::uint16_t dataVersion;
};

// Marks a table row whose data version depends on the year of the file.
constexpr std::uint16_t cVersionByDate = 0;

constexpr LegacyProduct_t cLegacyProducts[] = {
    {"Byways North", "Byways", cVersionByDate}, {"Byways Midlands", "Byways", cVersionByDate},
    {"Byways South", "Byways", cVersionByDate}, {"Uplands North", "Uplands", 200},
    {"Uplands East", "Uplands", 200},           {"Uplands South", "Uplands", 200},
    {"Uplands West", "Uplands", 200},           {"Wide Atlas", "Wide Atlas", 200},
};

// A file of Byways South dated 31 December 1998 gives 200 and one of the next day 201; any year
// but these two raises glo::Exception_t without a message.
std::uint16_t DataVersion(LegacyProduct_t const& product, glo::Time_t fileDate) {
    if (product.dataVersion != cVersionByDate) return product.dataVersion;
    switch (glo::Date_t(fileDate).Year()) {
        case 1998: return 200;
        case 1999: return 201;
        default: throw glo::Exception_t(L"");
    }
}

bin::istream& operator>>(bin::istream& body, geo::Box_t& extents) {
    BoundingBox_t box;
    body >> box;
    // Four zeros mean that no extents are stored, and the header keeps its empty box. A single
    // non-zero value is enough for a box, as in 0, 0, 0, 1.
    if (box.ne.lat != 0 || box.ne.lon != 0 || box.sw.lat != 0 || box.sw.lon != 0) {
        extents = geo::Box_t(box.ne.lat, box.sw.lat, box.ne.lon, box.sw.lon);
    }
    return body;
}

// Zero stands for none.
template <bin::Number T>
bin::istream& operator>>(bin::istream& body, glo::Optional_t<T>& value) {
    if (T stored = 0; body >> stored && stored != 0) value = stored;
    return body;
}

// Each version of the format added a line. Where the body ends it fails, and all later fields stay as they are.
void ReadOptionalFields(bin::istream& body, Product_t::Header_t& header) {
    // Set before the reading, so that a record long enough to hold these fields overrules them:
    // product 1 of family 2 has 24 unless its byte says, for example, 5.
    if (header.id == cProductWithNodeBits) header.maxNodeBits = cItsNodeBits;
    header.familyOption = std::ranges::count(cFamiliesWithoutOption, GetIdFamilyComponent(header.id)) == 0;

    // Read only to step over its four bytes.
    std::uint32_t reserved = 0;
    body >> header.isSignatureRequired >> header.detailedMapResolution >> header.showAreas >> header.showLines >>
        header.showPoints >> header.labelBasemapAlways >> reserved;
    body >> header.maxNodeBits;
    body >> header.overlappingMaps >> header.marineMaps >> header.removeRoutingData >> header.extents;
    body >> header.codePage;
    body >> header.optionValue;
    body >> header.familyOption;
    body >> header.optionA >> header.allowVectorProfiling;
    body >> header.printSizeLimits.first >> header.printSizeLimits.second;
    body >> header.optionB >> header.screenSizeLimits.first >> header.screenSizeLimits.second;
    body >> header.optionalValue;
}

}  // namespace

Product_t::Header_t ReadProductHeader(bin::istream& in, std::wstring const& installedName, glo::Time_t fileDate) {
    bin::oldrecord_t body;
    if (NextRecordType(in) != RecordType_t::Product || !(in >> body)) throw BadProductInstallation_t(installedName);

    Product_t::Header_t header;
    std::string name;
    if (!(body >> header.id >> header.formatVersion >> name)) throw BadProductInstallation_t(installedName);
    // Checked before later fields are read, so that a newer layout is not reported as damage.
    if (header.formatVersion >= cFirstUnsupportedVersion) throw Product_t::UnsupportedFormatVersion_t();

    std::string familyName;
    if (HasMore(body)) {
        body >> header.dataVersion >> familyName;
    } else {
        // The whole name must match, byte for byte; a product outside the table is refused.
        auto const legacy = std::ranges::find(cLegacyProducts, name, &LegacyProduct_t::name);
        if (legacy == std::end(cLegacyProducts)) throw BadProductInstallation_t(installedName);
        header.dataVersion = DataVersion(*legacy, fileDate);
        familyName = legacy->familyName;
    }
    try {
        ReadOptionalFields(body, header);
    } catch (glo::OutOfRange_t const&) {  // Extents beyond a pole.
        throw BadProductInstallation_t(installedName);
    }

    // As an encoding, 0 would mean whatever the user's language has.
    if (header.codePage == 0 || !glo::IsKnownEncoding(header.codePage)) throw BadProductInstallation_t(installedName);
    header.name = glo::wstring(name, header.codePage);
    header.familyName = glo::wstring(familyName, header.codePage);
    return header;
}

}  // namespace tdb
