#include "Test_Products.h"

#include <stdexcept>

#include "Platform_Encoding.h"
#include "Test_Home.h"

namespace test {
namespace {

Bytes_t Number(std::size_t value, int width) {
    if (value >> 8 * width != 0) throw std::out_of_range("a number is too large for its field in a TDB file");
    Bytes_t bytes;
    for (int byte = 0; byte < width; ++byte) bytes.push_back(static_cast<std::uint8_t>(value >> 8 * byte));
    return bytes;
}

Bytes_t Text(std::string const& text) {
    return Bytes(text + '\0');
}

Bytes_t Pair(Tdb_t::RegionPair_t pair) {
    return {pair.first, pair.second};
}

// The bytes of each item, one after another.
template <class Items, class Encoder>
Bytes_t Each(Items const& items, Encoder const& encode) {
    Bytes_t bytes;
    for (auto const& item : items) bytes = std::move(bytes) + encode(item);
    return bytes;
}

Bytes_t Corners(Tdb_t::Corners_t const& corners) {
    return Each(corners, [](std::int32_t semis) { return Number(static_cast<std::uint32_t>(semis), 4); });
}

Bytes_t HeaderRecord(Tdb_t const& tdb) {
    Bytes_t const identity = Number(tdb.id, 4) + Number(tdb.formatVersion, 2) + Text(tdb.name) +
                             Number(tdb.dataVersion, 2) + Text(tdb.familyName);
    Bytes_t const display = Number(tdb.isSignatureRequired, 1) + Hex("20 01 01 01 00  00*4");
    Bytes_t const maps = Bytes_t{tdb.maxNodeBits, 0, 0, tdb.removeRoutingData} + Corners(tdb.extents);
    Bytes_t const options = Hex("10 27 00 00  01  00 00  00*8  00*9") + Number(tdb.optionalValue, 2);
    return TdbRecord('P', identity + display + maps + Number(static_cast<std::uint32_t>(tdb.codePage), 4) + options);
}

Bytes_t RegionRecord(Tdb_t::Region_t const& region) {
    Bytes_t const common = Number(region.id, 4) + Number(region.parentId, 4) + Corners(region.box) + Text(region.name);
    if (region.isComposite) return TdbRecord('B', common);

    Bytes_t const sizes = Each(region.files, [](auto const& file) { return Number(file.size, 4); });
    Bytes_t const names = Each(region.files, [](auto const& file) { return Text(file.name); });
    Bytes_t const firstPair = Pair(region.pairs.at(0));
    std::vector const morePairs(region.pairs.begin() + 1, region.pairs.end());
    return TdbRecord('L', common + Number(region.rootFileCount, 2) + Number(region.files.size(), 2) + sizes +
                              Number(region.disk, 1) + firstPair + Number(region.mdrSize, 4) + names +
                              Number(morePairs.size(), 2) + Each(morePairs, Pair));
}

template <class Items, class Encoder>
Bytes_t ListRecord(char type, Items const& items, Encoder const& encode) {
    return items.empty() ? Bytes_t() : TdbRecord(type, Each(items, encode));
}

// Bit by bit, and from the other end than the reader's table.
std::uint32_t Crc32(Bytes_t const& bytes) {
    std::uint32_t crc = 0xFFFFFFFF;
    for (std::uint8_t const byte : bytes) {
        crc ^= byte;
        for (int bit = 0; bit < 8; ++bit) crc = crc & 1 ? crc >> 1 ^ 0xEDB88320 : crc >> 1;
    }
    return ~crc;
}

std::string Element(std::string const& name, std::string const& content) {
    return '<' + name + '>' + content + "</" + name + ">\n";
}

std::string Element(std::string const& name, std::uint32_t number) {
    return Element(name, std::to_string(number));
}

template <class T>
std::string Element(std::string const& name, std::optional<T> const& content) {
    return content ? Element(name, *content) : "";
}

std::string Elements(std::string const& name, std::vector<std::string> const& contents) {
    std::string elements;
    for (std::string const& content : contents) elements += Element(name, content);
    return elements;
}

std::string ProductElement(Bundle_t::Product_t const& product) {
    return Element("SubProduct",
                   Element("Name", "Product") + Element("ID", product.id) + Element("BaseMap", product.baseMap) +
                       Element("TDB", product.tdb) + Element("Directory", product.directory) +
                       Element("Notice", product.notice) + Elements("StartupLogo", product.startupLogos) +
                       Elements("AboutLogo", product.aboutLogos) + Element("MapLogosPath", product.mapLogosPath));
}

}  // namespace

Bytes_t TdbRecord(char type, Bytes_t const& body) {
    return Bytes({&type, 1}) + Number(body.size(), 2) + body;
}

Bytes_t Signed(Bytes_t const& records) {
    Bytes_t const crc = Number(Crc32(records), 4);
    return records + TdbRecord('T', Bytes_t(crc.rbegin(), crc.rend()) + Hex("a5*16"));
}

Bytes_t Encode(Tdb_t const& tdb) {
    Bytes_t const records =
        HeaderRecord(tdb) + Each(tdb.regions, RegionRecord) +
        ListRecord('D', tdb.notices, [](auto const& notice) { return Number(notice.flags, 4) + Text(notice.text); }) +
        ListRecord('R', tdb.regionNames, [](auto const& name) { return Number(name.first, 1) + Text(name.second); }) +
        ListRecord('S', tdb.subRegionNames, [](auto const& name) { return Pair(name.first) + Text(name.second); });
    return tdb.isSigned ? Signed(records) : records;
}

std::string InfoXml(Bundle_t const& bundle) {
    std::string content = Element("Name", bundle.name) + Element("DataFormat", bundle.dataFormat) +
                          Element("ID", bundle.id) + Element("IDX", bundle.idx) + Element("MDR", bundle.mdr) +
                          Element("TRF", bundle.trf) + Element("TYP", bundle.typ);
    for (Bundle_t::Product_t const& product : bundle.products) content += ProductElement(product);
    return "<MapProduct xmlns='" SCHEMA_HOST "/xmlschemas/MapProduct/v1'>\n" + content + "</MapProduct>\n";
}

std::wstring WriteBundle(std::wstring const& folder, Bundle_t const& bundle) {
    WriteFile(folder + L"/Info.xml", InfoXml(bundle));
    for (Bundle_t::Product_t const& product : bundle.products) {
        if (!product.content) continue;
        std::wstring const path = folder + L'/' + platform::FromNative(product.directory + '/' + product.tdb);
        WriteFile(path, std::string(product.content->begin(), product.content->end()));
    }
    return folder + L'/';
}

std::wstring UserMapsFolder() {
    return Home() / L"data/Taldex/Maps";
}

std::wstring SharedMapsFolder() {
    return Home() / L"shared-data/Taldex/Maps";
}

}  // namespace test
