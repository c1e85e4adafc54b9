// What the builders and the estimates share: the installed families, the records of the list file "QUENTRIX.QTX"
// and the lists of file sizes.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "BIN_FileStream.h"
#include "GLO_Encoding.h"
#include "GLO_Exception.h"
#include "MDR_Errors.h"
#include "MPB_FileHooks.h"
#include "MPL_MapDirectory.h"
#include "TDB_InstalledProducts.h"
#include "TDB_Product.h"
#include "THR_Event.h"
#include "TRF_Errors.h"
#include "VDB_Database.h"

namespace vdx {

// The tests of file names are plain substring tests, case-sensitive.
template <class Char>
bool Contains(std::basic_string_view<Char> text, std::basic_string_view<Char> part) {
    return text.find(part) != text.npos;
}

// A family of the chosen maps, which must be installed.
tdb::Family_t const& InstalledFamily(std::uint16_t id);

// A family's search index, opened on the first index file of its folder: mpl::MapException_t when there is none.
struct FamilyIndex_t {
    FamilyIndex_t(tdb::Family_t const& family, thr::Event_t const& cancel);

    mpl::MapsDatabase_t maps;
    std::wstring name;
    mpl::MapDirectory_t directory;
};

// Runs a trimmer, whose failures come out as glo::Exception_t with the trimmer's source file, line and text, for a
// traffic file its path, and the file and the system's reason of a call that failed since ForgetFileFailure(): a
// traffic file that is there and does not read as one fails as one that cannot be read does.
template <class Action>
decltype(auto) Trimming(Action&& action, std::wstring const& trafficFile = {}) {
    try {
        return action();
    } catch (mdr::Exception_t const& error) {
        glo::Exception_t raised(error.what(), {}, {error.File(), error.Line()});
        if (std::wstring const failure = FileFailureLine(); !failure.empty()) raised.AppendMessage(L"\n" + failure);
        throw raised;
    } catch (trf::Assert_t const& error) {
        glo::Exception_t raised(error.Message(), {}, {error.File(), error.Line()});
        if (!trafficFile.empty()) raised.AppendMessage(L"\nTraffic file: " + trafficFile + L"\n");
        raised.AppendMessage(FileFailureLine());
        throw raised;
    }
}

// A map id or family id as the 8 digits of file and folder names.
std::wstring EightDigits(std::uint32_t id);

// How a product's texts are written: in the encoding of its code page.
struct ProductText_t {
    glo::Encoding_t encoding = 0;
    std::wstring familyName;
};
using ProductTexts_t = std::map<std::uint32_t, ProductText_t>;

ProductText_t TextsOf(tdb::Product_t const& product);

// Writes the records one after the other. glo::Exception_t, without a message, when the file does not open or what
// was written did not reach it; glo::OutOfRange_t for a record longer than 65535 bytes.
class ListFileWriter_t {
public:
    explicit ListFileWriter_t(std::wstring const& path);

    void Map(vdb::Map_t const& entry, glo::Encoding_t encoding, std::vector<std::uint32_t> const& subMapIds);
    void Product(std::uint32_t id, std::uint16_t tdbValue, std::uint32_t isComplete);
    void Volume(vdb::Volume_t const& volume);
    void Family(std::uint32_t id, ProductText_t const& text);
    void Close();

private:
    template <class Body>
    void Record(char type, glo::Encoding_t encoding, Body const& body);

    std::wstring mPath;
    bin::ofstream mOut;
};

using Sizes_t = std::vector<std::uint32_t>;

// The sizes of the files at the paths, in order.
void GetFileSizes(Sizes_t& sizes, std::vector<std::wstring> const& paths);

// Writes the list-file estimate at the scratch path, then gives the declared sizes of the map files that go into the
// image, the size of that estimate and the sizes of the chosen families' TYP files.
void GetMapSizes(Sizes_t& sizes, vdb::Database_t const& database, wchar_t const* scratchPath, bool includeDem);

// Whether a map of the product leaves its routing files behind.
bool LeavesRoutingOut(tdb::Product_t const& product, bool routeCalcData);

}  // namespace vdx
