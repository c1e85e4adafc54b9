/*
 * Does the lookups and the record writing that builders and estimates have in common. A
 * ListFileWriter_t opens its file on construction, appends one record per call and must be ended
 * with Close(), where a failed write is reported. The estimate and the real list file go through
 * the same writer, so their record layout cannot drift apart.
 */
#include "MSB_Common.h"

#include <cstdio>

#include "BIN_Record.h"
#include "GLO_Exception.h"
#include "MPB_Exception.h"
#include "MPL_Databases.h"
#include "TDB_ProductDir.h"
#include "TDB_Registry.h"
#include "WIN_Exception.h"

namespace vdx {

// An id that is not installed fails the assertion, so callers take ids from the chosen maps and
// leave out family 0.
tdb::Family_t const& InstalledFamily(std::uint16_t id) {
    tdb::Families_t const& families = tdb::Registry().Families();
    auto const found = families.find(id);
    glo::Assert(found != families.end());
    return found->second;
}

namespace {

std::wstring FirstIndexName(tdb::Family_t const& family, mpl::MapsDatabase_t const& maps) {
    std::vector<std::wstring> const names = maps.FindAllDirectories();
    if (names.empty()) {
        throw mpl::MapException_t(L"No map directory files found.\nFamily: " + std::to_wstring(family.Id()) +
                                  L"\nMdr file name: " + family.MdrFolder().Value() + L"\n");
    }
    return names.front();
}

}  // namespace

// The initialisers build on each other: the name is read from the open database, and the directory
// needs both. The members must stay declared in this order.
FamilyIndex_t::FamilyIndex_t(tdb::Family_t const& family, thr::Event_t const& cancel)
    : maps(mpl::OpenMdrDatabase(family, cancel)),
      name(FirstIndexName(family, maps)),
      directory(family.Id(), maps, name) {}

// Pads with zeros, so 123 gives "00000123". A larger id is not cut: ten digits, the most that 32
// bits need, still fit the buffer.
std::wstring EightDigits(std::uint32_t id) {
    wchar_t digits[16];
    std::swprintf(digits, std::size(digits), L"%08u", unsigned{id});
    return digits;
}

ProductText_t TextsOf(tdb::Product_t const& product) {
    return {static_cast<glo::Encoding_t>(product.Header().codePage), product.Header().familyName};
}

ListFileWriter_t::ListFileWriter_t(std::wstring const& path) : mPath(path) {
    mOut.open(path);
    if (!mOut.isopen() || mOut.fail()) throw win::FileError_t(mPath, mOut.SystemError());
}

// The body is gathered in a record first because its length is written ahead of it. The encoding
// is set before the body runs, so that it applies to the texts in it.
template <class Body>
void ListFileWriter_t::Record(char type, glo::Encoding_t encoding, Body const& body) {
    bin::oldrecord_t record(type);
    record << bin::setencoding(encoding);
    body(record);
    mOut << record;
}

// The ids 7 and 8 are written as 7, 8, 0. The closing 0 is the only mark of the end, as no count
// is stored.
void ListFileWriter_t::Map(vdb::Map_t const& entry, glo::Encoding_t encoding,
                           std::vector<std::uint32_t> const& subMapIds) {
    Record('L', encoding, [&](bin::ostream& out) {
        out << entry.productId << entry.mapId;
        out << std::wstring_view(entry.firstText) << std::wstring_view(entry.name) << std::wstring_view(entry.lastText);
        for (std::uint32_t const id : subMapIds) out << id;
        out << std::uint32_t{0};
    });
}

void ListFileWriter_t::Product(std::uint32_t id, std::uint16_t tdbValue, std::uint32_t isComplete) {
    Record('P', 0, [&](bin::ostream& out) { out << id << tdbValue << isComplete; });
}

void ListFileWriter_t::Volume(vdb::Volume_t const& volume) {
    Record('V', 0, [&](bin::ostream& out) { out << std::wstring_view(volume.label) << volume.autoLabel; });
}

void ListFileWriter_t::Family(std::uint32_t id, ProductText_t const& text) {
    Record('F', text.encoding, [&](bin::ostream& out) { out << id << std::wstring_view(text.familyName); });
}

// The state is read before closing and again afterwards, because closing can still write buffered
// bytes and fail in doing so.
void ListFileWriter_t::Close() {
    bool const written = !mOut.fail();
    mOut.close();
    if (!written || mOut.bad()) throw win::FileError_t(mPath, mOut.SystemError());
}

void GetFileSizes(Sizes_t& sizes, std::vector<std::wstring> const& paths) {
    for (std::wstring const& path : paths) sizes.push_back(fil::File_t(path, fil::FileIntf_t::OpenFor_t::Read).Size());
}

// Either one is enough: the setting for all products or the product's own flag.
bool LeavesRoutingOut(tdb::Product_t const& product, bool routeCalcData) {
    return !routeCalcData || product.Header().removeRoutingData;
}

}  // namespace vdx
