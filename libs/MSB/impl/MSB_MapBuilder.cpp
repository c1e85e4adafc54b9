/*
 * Lays out the partition and fills it. All sizes are gathered before the partition is created,
 * because its size and the room for its root directory follow from them. A Filler_t then copies
 * the maps, writes the list file and copies the builders' files, in that order. AddMap() notes the
 * texts and the list entry of each map, and WriteListFile() matches these notes with the files
 * found in the root directory, so it must come after the last AddMap().
 */
#include "MSB_MapBuilder.h"

#include <map>
#include <set>

#include "DSK_Directory.h"
#include "DSK_Exception.h"
#include "DSK_File.h"
#include "FIL_Exception.h"
#include "GLO_Exception.h"
#include "GLO_Resource.h"
#include "GLO_Text.h"
#include "MPL_Databases.h"
#include "MPL_Map.h"
#include "MSB_Common.h"
#include "TDB_ProductDir.h"
#include "TDB_ProductId.h"
#include "VDX_MapImage.h"
#include "WIN_Exception.h"
#include "WIN_Path.h"
#include "WIN_TempFile.h"

namespace vdx {
namespace {

constexpr unsigned cMessageStyle = 48;
constexpr wchar_t cListFileName[] = L"QUENTRIX.QTX";

// The first file of a name stays: a list record may describe it already.
void CopyUnlessPresent(dsk::Directory_t& root, std::wstring const& hostPath, std::wstring const& name) {
    if (root.FileExists(name)) return;
    dsk::File_t file(name, &root, dsk::File_t::OpenMode_t::Write);
    dsk::CopyFile(hostPath, file);
    file.Close();
}

// 1 when the image holds every map that the family index places in the product, the maps of region 0 aside.
std::uint32_t IsComplete(std::uint32_t productId, std::set<std::uint32_t> const& subMaps) {
    mpl::MapIndex_t const& index = mpl::MapIndex(tdb::GetIdFamilyComponent(productId));
    // Without an open index nothing tells which maps belong to the product, so it does not count
    // as complete.
    if (!index.IsOpen()) return 0;
    auto cursor = subMaps.begin();
    // Walks the index and the ordered set in step, which needs the index to run in ascending id
    // order. Let the index hold 10, 11 in region 0, and 12. The set {10, 12} gives 1; {10} runs
    // out at 12 and gives 0; {10, 11, 12} also gives 0, since 11 is met where 12 is expected.
    for (auto const& [mapId, place] : index) {
        if (place.regionId == 0) continue;
        if (cursor == subMaps.end() || *cursor != mapId) return 0;
        ++cursor;
    }
    return 1;
}

// Holds references only, so the partition, the event and the message box must outlive it.
class Filler_t {
public:
    Filler_t(dsk::Directory_t& root, thr::Event_t const& cancel, tui::MessageBoxIntf_t& messages, bool includeDem)
        : mRoot(root),
          mCancel(cancel),
          mMessages(messages),
          mIncludeDem(includeDem),
          mRouteCalcData(Registry().RouteCalcData()) {}

    // Copies the files of one map and notes what the list file will say about it. A cancel is
    // noticed here, before each map.
    void AddMap(vdb::Map_t const& entry) {
        mCancel.ThrowIfSet();
        tdb::Product_t const& product = tdb::ProductDir().FindProduct(entry.productId);
        mTexts[entry.productId] = TextsOf(product);
        try {
            mpl::MapsDatabase_t const maps = mpl::OpenMapsDatabase(entry.productId, EightDigits(entry.mapId), L"");
            bool const leaveRouting = LeavesRoutingOut(product, mRouteCalcData);
            for (std::wstring const& name : maps.FindAllFiles()) {
                // A name that the image holds already is passed over like the unwanted kinds, so a
                // file shared by two maps is copied once.
                if ((leaveRouting && Contains<wchar_t>(name, L".NOD")) ||
                    (!mIncludeDem && Contains<wchar_t>(name, L".DEM")) ||
                    Contains<char>(glo::string(name, 0), "desktop.ini") || mRoot.FileExists(name)) {
                    continue;
                }
                maps.CopyFile(name, &mRoot);
            }
            std::vector<std::wstring> const names = maps.FindAllMaps();
            // The sub-map ids of the database are replaced by those read from the map files, so
            // the list describes what was really found.
            vdb::Map_t listed = entry;
            listed.subMapIds.clear();
            for (std::wstring const& name : names)
                listed.subMapIds.push_back(mpl::Map_t(entry.productId, maps, name, L"").Id());
            // The key must equal the name of a file in the image, or WriteListFile() will not find
            // the entry. try_emplace() leaves an earlier entry of the name alone, in keeping with
            // the file that was copied first.
            mEntries.try_emplace(names.front() + (maps.CompressedMaps() ? L".VMP" : L".TRE"), std::move(listed));
        } catch (win::FileNotFound_t const&) {
            BrokenInstallation(entry);
        } catch (fil::FileNotFound_t const&) {
            BrokenInstallation(entry);
        }
    }

    void WriteListFile(vdb::Database_t const& database) {
        win::SmartTempFile_t const temporary(L"qtx");
        ListFileWriter_t list(temporary.Path());
        std::map<std::uint32_t, std::set<std::uint32_t>> subMaps;
        // The 'L' records follow the order of the root directory, not that of the database.
        for (dsk::File_t const& file : mRoot) {
            std::wstring const& name = file.Name();
            if (!Contains<wchar_t>(name, L".VMP") && !Contains<wchar_t>(name, L".TRE")) continue;
            auto const entry = mEntries.find(name);
            // A map file without a noted entry gets no record.
            if (entry == mEntries.end()) continue;
            vdb::Map_t const& map = entry->second;
            list.Map(map, mTexts.at(map.productId).encoding, map.subMapIds);
            // Gathered in a set per product because IsComplete() needs the ids in order and
            // without repeats.
            subMaps[map.productId].insert(map.subMapIds.begin(), map.subMapIds.end());
        }
        // Only products with at least one 'L' record get a 'P' record, while the 'F' records below
        // cover every product that was added.
        for (auto const& [id, ids] : subMaps) {
            list.Product(id, tdb::ProductDir().FindProduct(id).Header().optionalValue.ValueOr(0), IsComplete(id, ids));
        }
        list.Volume(database.Volume());
        for (auto const& [id, text] : mTexts) list.Family(id, text);
        // Closed before the copy, so that the buffered end of the file is on disk when it is read.
        list.Close();
        CopyUnlessPresent(mRoot, temporary.Path(), cListFileName);
    }

    // Names in the image are upper case: a file "city.typ" becomes "CITY.TYP", whatever its
    // folder.
    void CopyFiles(std::vector<std::wstring> const& paths) {
        for (std::wstring const& path : paths) {
            CopyUnlessPresent(mRoot, path, glo::toupperstr(win::WPath_t(path).FileName()));
        }
    }

private:
    // Does not return, so AddMap() never goes on with a half-copied map.
    [[noreturn]] void BrokenInstallation(vdb::Map_t const& entry) {
        mMessages.Show(win::Localized({L"There is a problem with your \n%1$@ installation.\n\nPlease re-install the "
                                       L"product and try again.",
                                       L"VDX"},
                                      std::wstring(entry.firstText)),
                       cMessageStyle, 0);
        throw glo::ExitThread_t();
    }

    dsk::Directory_t& mRoot;
    thr::Event_t const& mCancel;
    tui::MessageBoxIntf_t& mMessages;
    bool mIncludeDem;
    bool mRouteCalcData;
    // By product id, filled by AddMap(); WriteListFile() relies on an entry for each product in
    // mEntries.
    ProductTexts_t mTexts;
    std::map<std::wstring, vdb::Map_t> mEntries;  // By the image name of the map's first file.
};

// Without fillImage the partition is made just as large as the files need. With it, the partition
// takes all sectors left, and the files have to prove that they fit.
dsk::Partition_t& CreatePartition(dsk::Disk_t& image, std::wstring const& label, Sizes_t const& sizes, bool fillImage) {
    if (!fillImage) {
        dsk::UsedBlocks_t const used(sizes);
        dsk::Partition_t& partition = *image.CreatePartition(label, dsk::PartitionParams_t(used), true);
        partition.Format(used.rootDirBlocks);
        return partition;
    }
    // Has to come before the parameters, which are worked out from the number of unpartitioned
    // sectors.
    if (image.UnpartitionedSectors() == 0) image.PartitionMagic();
    dsk::PartitionParams_t const params(image.UnpartitionedSectors());
    dsk::Partition_t& partition = *image.CreatePartition(label, params, true);
    // The need is counted again with the block size of this partition, as each file takes whole
    // blocks. A need equal to blockCount still fits; one block more raises.
    dsk::UsedBlocks_t const used(sizes, params.blockExponent);
    if (params.blockCount < used.totalBlocks) throw dsk::DiskFull_t();
    partition.Format(used.rootDirBlocks);
    return partition;
}

}  // namespace

MapBuilder_t::MapBuilder_t(dsk::Disk_t& image, thr::Event_t const& cancel, tui::MessageBoxIntf_t& messages,
                           vdb::Database_t const& database, std::vector<std::wstring> const& indexFiles,
                           std::vector<std::wstring> const& trafficFiles, std::vector<std::wstring> const& typeFiles,
                           std::wstring const& scratchPath, thr::Progress_t& progress, bool includeDem,
                           bool fillImage) {
    // The four extra steps are the partition, the list file, the index files and the traffic
    // files, so 10 maps give 14. Copying the type files adds no step.
    progress.Total(static_cast<std::uint32_t>(database.Maps().size()) + 4);
    Sizes_t sizes;
    GetFileSizes(sizes, indexFiles);
    GetFileSizes(sizes, trafficFiles);
    GetFileSizes(sizes, typeFiles);
    // Comes after the builders' files, whose sizes are read from disk, and overwrites the scratch
    // file with a new estimate.
    GetMapSizes(sizes, database, scratchPath.c_str(), includeDem);
    try {
        dsk::Partition_t& partition = CreatePartition(image, database.Volume().label, sizes, fillImage);
        Filler_t filler(*partition.RootDirectory(), cancel, messages, includeDem);
        ++progress;
        for (vdb::Map_t const& entry : database.Maps()) {
            filler.AddMap(entry);
            ++progress;
        }
        filler.WriteListFile(database);
        ++progress;
        filler.CopyFiles(indexFiles);
        ++progress;
        filler.CopyFiles(trafficFiles);
        ++progress;
        filler.CopyFiles(typeFiles);
    } catch (fil::MediaUnavailable_t const&) {
        // Ends the build without a message. dsk::DiskFull_t is not caught here and goes on to
        // CreateMapImage(), which can name the sizes.
        throw glo::ExitThread_t();
    }
}

}  // namespace vdx
