// The sizes of a map set before anything is written. Map files count as the products declare them; TYP files are
// counted with the maps and again as the type builder's files, and sort files not at all.
#include "DSK_Exception.h"
#include "DSK_Sizing.h"
#include "GLO_Cast.h"
#include "MDR_Trimmer.h"
#include "MSB_Builders.h"
#include "MSB_Common.h"
#include "MSB_MapBuilder.h"
#include "TDB_ProductDir.h"
#include "TRF_TrafficMessaging.h"
#include "TRF_Trimmer.h"
#include "VDX_MapImage.h"
#include "WIN_FoundFile.h"

namespace vdx {
namespace {

// A tile of this product that counts five files and no routing file, with routing data left out, counts four.
constexpr std::uint32_t cFiveFileProduct = 0x00020001;
constexpr std::uint32_t cFiveFiles = 5;

// The bytes of a partition that holds files of these sizes.
std::uint32_t BlockSize(Sizes_t const& sizes) {
    // Sectors are 512 bytes, hence the shift by 9. 8388607 sectors give 4294966784 bytes and pass;
    // one more gives 4294967296, which no longer fits 32 bits and raises.
    std::uint64_t const bytes = dsk::UsedBlocks_t(sizes).Sectors() << 9;
    if (bytes > 0xFFFFFFFF) throw dsk::ExceededMaxDiskSize_t();
    return static_cast<std::uint32_t>(bytes);
}

// Only the size of this file matters. The product records carry zeros because their numbers have a
// fixed width, so the real values would take the same room.
void WriteQtxFileEstimate(vdb::Database_t const& database, std::wstring const& path) {
    ListFileWriter_t list(path);
    ProductTexts_t texts;
    // Texts are gathered per product first, so that several maps of one product lead to a single
    // 'P' and a single 'F' record.
    for (vdb::Map_t const& map : database.Maps()) {
        texts[map.productId] = TextsOf(tdb::ProductDir().FindProduct(map.productId));
    }
    for (vdb::Map_t const& map : database.Maps()) {
        // A map whose sub-map ids are not known is counted with one id, four bytes, ahead of the
        // closing 0.
        list.Map(map, texts.at(map.productId).encoding,
                 map.subMapIds.empty() ? std::vector<std::uint32_t>{0} : map.subMapIds);
    }
    for (auto const& entry : texts) list.Product(entry.first, 0, 0);
    list.Volume(database.Volume());
    for (auto const& [id, text] : texts) list.Family(id, text);
    list.Close();
}

// The events are made on the spot, so the caller's cancel does not reach this estimate. A family
// with both an index and a traffic file adds two sizes.
void GetEstimatedTrimSizes(Sizes_t& sizes, vdb::Database_t const& database) {
    for (auto const& [id, mapIds] : FamilyMaps_t(database, thr::Event_t())) {
        tdb::Family_t const& family = InstalledFamily(id);
        if (family.MdrFolder().IsKnown()) {
            // Must stay alive during the estimate, as the trimmer reads from the work area of its
            // directory.
            FamilyIndex_t const index(family, thr::Event_t());
            sizes.push_back(Trimming([&] { return mdr::Trimmer_t(index.directory.WorkArea()).EstimateSize(mapIds); }));
        }
        if (family.TrfFile().IsKnown()) {
            mpl::TrafficMessaging_t const traffic(family.TrfFile().Value());
            unsigned long const size = Trimming(
                [&] {
                    return trf::Trimmer_t(traffic.WorkArea())
                        .EstimateSize(std::vector<unsigned long>(mapIds.begin(), mapIds.end()));
                },
                family.TrfFile().Value());
            // unsigned long has 64 bits on some platforms, while the sizes are kept in 32.
            sizes.push_back(glo::small_cast<std::uint32_t>(size));
        }
    }
}

}  // namespace

// Appends to the list and keeps what is there, so a caller may put in other sizes first. The list
// file has to be written and closed before its size is looked up.
void GetMapSizes(Sizes_t& sizes, vdb::Database_t const& database, wchar_t const* scratchPath, bool includeDem) {
    WriteQtxFileEstimate(database, scratchPath);
    win::FoundFile_t const scratch(scratchPath);
    glo::Assert(scratch.IsValid());
    auto const listFileSize = glo::small_cast<std::uint32_t>(scratch.Size());

    bool const routeCalcData = Registry().RouteCalcData();
    for (vdb::Map_t const& map : database.Maps()) {
        // The cast to a reference throws std::bad_cast for a region that is not a leaf, as only
        // leaves have files to count.
        auto const& region = dynamic_cast<tdb::LeafRegion_t const&>(tdb::ProductDir().Region(map.productId, map.mapId));
        bool const leaveRouting = LeavesRoutingOut(tdb::ProductDir().FindProduct(region.ProductId()), routeCalcData);
        bool sawRouting = false;
        std::uint32_t counted = 0;
        // The filter follows the one used for copying. With routing and DEM left out, files of 100
        // (.TRE), 200 (.RGN), 50 (.NOD) and 80 (.DEM) bytes add 100 and 200, and sawRouting is
        // set.
        for (tdb::LeafRegion_t::FileInfo_t const& file : region.Files()) {
            if (leaveRouting && Contains<wchar_t>(file.name, L".NOD")) {
                sawRouting = true;
            } else if (includeDem || !Contains<wchar_t>(file.name, L".DEM")) {
                sizes.push_back(file.size);
                ++counted;
            }
        }
        // Having counted five files means that the last five entries belong to this map, so the
        // entry taken off is its last file and not one of the map before.
        if (leaveRouting && region.ProductId() == cFiveFileProduct && !sawRouting && counted == cFiveFiles) {
            sizes.pop_back();
        }
    }
    sizes.push_back(listFileSize);

    for (std::uint16_t const id : FamilyIdList_t(database, thr::Event_t())) {
        if (auto const& typ = InstalledFamily(id).TypFile(); typ.IsKnown()) GetFileSizes(sizes, {typ.Value()});
    }
}

// Trimmed files and maps go into one list, so that the blocks are worked out for the whole set at
// once. The message box is not used.
std::uint32_t MapBuilder_t::GetImageSizeEstimate(vdb::Database_t const& database, wchar_t const* scratchPath,
                                                 tui::MessageBoxIntf_t& /*messages*/, bool includeDem) {
    Sizes_t sizes;
    GetEstimatedTrimSizes(sizes, database);
    GetMapSizes(sizes, database, scratchPath, includeDem);
    return BlockSize(sizes);
}

// CreateMapImage() holds this smaller figure against the receiver's capacity, and the full
// estimate against the free disk space.
std::uint32_t MapBuilder_t::GetMapsSize(vdb::Database_t const& database, wchar_t const* scratchPath, bool includeDem) {
    Sizes_t sizes;
    GetMapSizes(sizes, database, scratchPath, includeDem);
    return BlockSize(sizes);
}

}  // namespace vdx
