/*
 * Prepares the files that go into the image beside the maps. The index and the traffic builder
 * both collect the index ids of the chosen maps for each family, then run one trimmer per family
 * under a shared progress and cancel context. Their output goes to the application's temporary
 * folder, and each path is registered with OwnedFiles_t before anything is written there. The
 * files therefore live as long as their builder, which must outlast the copying into the image.
 * The type builder only gathers paths.
 */
#include "MSB_Builders.h"

#include <algorithm>

#include "GLO_Encoding.h"
#include "GLO_Exception.h"
#include "MDR_Trimmer.h"
#include "MPB_Exception.h"
#include "MPL_MapIndex.h"
#include "MSB_Common.h"
#include "Platform_File.h"
#include "TDB_ProductId.h"
#include "TRF_TrafficMessaging.h"
#include "TRF_Trimmer.h"
#include "WIN_FileUtil.h"
#include "WIN_Path.h"
#include "WIN_TempFile.h"

namespace vdx {
namespace {

// What a trimmer's progress callback is given.
struct TrimContext_t {
    // Both are borrowed from the builder's constructor arguments, so a context must not outlive
    // that constructor.
    thr::Progress_t* progress;
    thr::Event_t const* cancel;
};

// A cancel noticed between maps raises glo::ExitThread_t, whereas one noticed inside a trim goes
// through ThrowIfSet() and raises glo::Terminate_t. Callers have to expect both.
void ExitIfSet(thr::Event_t const& cancel) {
    if (cancel.Wait(0)) throw glo::ExitThread_t();
}

// The families to trim, with the progress at 0 of 100.
FamilyMaps_t StartTrims(TrimContext_t const& context, vdb::Database_t const& database) {
    // Collected first, so that a map missing from its index raises before the progress is reset.
    FamilyMaps_t families(database, *context.cancel);
    context.progress->Completed(0);
    context.progress->Total(100);
    return families;
}

// The pointer must be the builder's own TrimContext_t, since the cast cannot check it. A cancel
// leaves the trimmer as an exception; the return value is true whenever there is one.
bool ReportTrimProgress(unsigned char percentage, void* context) {
    glo::Assert(context != nullptr);
    auto const& trim = *static_cast<TrimContext_t const*>(context);
    trim.progress->Completed(percentage);
    trim.cancel->ThrowIfSet();
    return true;
}

}  // namespace

// A product whose family component is 0 adds nothing, so that InstalledFamily() is not asked for
// family 0 later.
FamilyIdList_t::FamilyIdList_t(vdb::Database_t const& database, thr::Event_t const& cancel) {
    for (vdb::Map_t const& map : database.Maps()) {
        ExitIfSet(cancel);
        if (std::uint16_t const family = tdb::GetIdFamilyComponent(map.productId); family != 0) insert(family);
    }
}

// Looks each chosen map up backwards, from the pair of product and map id to the index ids that
// point at it. If the index holds a map under 5 and 9, its family gets both.
FamilyMaps_t::FamilyMaps_t(vdb::Database_t const& database, thr::Event_t const& cancel) {
    for (vdb::Map_t const& chosen : database.Maps()) {
        ExitIfSet(cancel);
        std::uint16_t const family = tdb::GetIdFamilyComponent(chosen.productId);
        mpl::MapIndex_t const& index = mpl::MapIndex(family);
        // Without an index file nothing tells which ids of the family's search index and traffic file are this
        // map's, so neither is trimmed for it. With one, every chosen map must be there: a map that it cannot place
        // would be left out of both without a word.
        if (family == 0 || !InstalledFamily(family).IdxFile().IsKnown()) continue;
        mpl::ProductMap_t const tile{chosen.productId, chosen.mapId};
        bool placed = false;
        // Each search starts one past the last hit, so the loop finds further ids of the same tile
        // and ends at end().
        for (auto hit = index.find_by_mapped(index.begin(), index.end(), tile); hit != index.end();
             hit = index.find_by_mapped(std::next(hit), index.end(), tile)) {
            // The entry is made at the first hit, so a family without a placed map has none and is
            // not trimmed.
            std::vector<std::uint32_t>& ids = (*this)[family];
            if (std::ranges::find(ids, hit->first) == ids.end()) ids.push_back(hit->first);  // Kept once is kept.
            placed = true;
        }
        if (!placed) {
            throw mpl::MapException_t(L"Error finding map in index file.\nMap: " + chosen.name + L"\nProduct id: " +
                                      std::to_wstring(chosen.productId) + L"\nMap id: " +
                                      std::to_wstring(chosen.mapId) + L"\nIndex file: " +
                                      InstalledFamily(family).IdxFile().Value() + L"\n");
        }
    }
}

// Also runs when a builder's constructor throws halfway, as the member is already complete by
// then.
OwnedFiles_t::~OwnedFiles_t() {
    for (std::wstring const& path : mPaths) win::RemoveFile(path);
}

// The names depend only on family and extension, so a file of an earlier run may still be at the
// path and is removed first.
std::wstring OwnedFiles_t::Own(std::wstring path) {
    win::RemoveFile(path);
    mPaths.push_back(path);
    return path;
}

// Forgets the path as well as deleting the file, so that nobody later copies a file that is gone.
void OwnedFiles_t::Drop(std::wstring const& path) {
    win::RemoveFile(path);
    std::erase(mPaths, path);
}

// Family 1234 with ".MDR" gives "00001234.MDR" in the temporary folder. The image builder takes
// over this file name, so it is also the name on the receiver.
std::wstring TemporaryPath(std::uint16_t family, wchar_t const* extension) {
    return win::AppTempPath() + EightDigits(family) + extension;
}

IndexBuilder_t::IndexBuilder_t(thr::Progress_t& progress, thr::Event_t const& cancel, vdb::Database_t const& database) {
    TrimContext_t context{&progress, &cancel};
    for (auto const& [id, mapIds] : StartTrims(context, database)) {
        tdb::Family_t const& family = InstalledFamily(id);
        // Such a family can still be in the list for its traffic file alone.
        if (!family.MdrFolder().IsKnown()) continue;
        FamilyIndex_t const index(family, cancel);
        std::wstring const path = mFiles.Own(TemporaryPath(id, L".MDR"));
        // Clears what earlier calls left, so that the message built in Trimming() names a failure
        // of this run only.
        ForgetFileFailure();
        Trimming([&] {
            mdr::Trimmer_t trimmer(index.directory.WorkArea());
            trimmer.TrimMdr(path, mapIds, TrimProgressCallback, &context);
        });
        std::vector<std::wstring> const sorts = index.maps.FindAllSort();
        // A sort file is extracted only when the index database holds a sort of the same name as
        // the index itself.
        if (std::ranges::find(sorts, index.name) != sorts.end()) {
            std::wstring const sortPath = mFiles.Own(TemporaryPath(id, L".SRT"));
            platform::RemoveAbandonedDrafts(win::WPath_t(sortPath).Folder());  // Of a build that was killed.
            index.maps.ExtractFile(index.name + L".SRT", sortPath);
        }
    }
}

bool IndexBuilder_t::TrimProgressCallback(unsigned char percentage, void* context) {
    return ReportTrimProgress(percentage, context);
}

TrafficBuilder_t::TrafficBuilder_t(thr::Progress_t& progress, thr::Event_t const& cancel,
                                   vdb::Database_t const& database) {
    TrimContext_t context{&progress, &cancel};
    for (auto const& [id, mapIds] : StartTrims(context, database)) {
        tdb::Family_t const& family = InstalledFamily(id);
        if (!family.TrfFile().IsKnown()) continue;
        ForgetFileFailure();
        // Declared outside the action because the trimmer works on its work area and must not
        // outlive it.
        mpl::TrafficMessaging_t const traffic(family.TrfFile().Value());
        std::wstring const path = mFiles.Own(TemporaryPath(id, L".TRF"));
        // The constructor fails for a file that could not be opened or read as one, which is the trimmer's failure
        // too; only a traffic file that keeps nothing of the chosen maps is left out.
        bool const isEmpty = Trimming(
            [&] {
                trf::Trimmer_t trimmer(traffic.WorkArea());
                trimmer.TrimTrf(glo::string(path, win::Utf8Encoding()),
                                std::vector<unsigned long>(mapIds.begin(), mapIds.end()), TrimProgressCallback,
                                &context);
                return trimmer.IsEmpty();
            },
            family.TrfFile().Value());
        if (isEmpty) mFiles.Drop(path);
    }
}

bool TrafficBuilder_t::TrimProgressCallback(unsigned char percentage, void* context) {
    return ReportTrimProgress(percentage, context);
}

// These are the installed files themselves, so they are listed without being owned and nothing
// here deletes them.
TypeBuilder_t::TypeBuilder_t(thr::Event_t const& cancel, vdb::Database_t const& database) {
    for (std::uint16_t const id : FamilyIdList_t(database, cancel)) {
        ExitIfSet(cancel);
        if (auto const& typ = InstalledFamily(id).TypFile(); typ.IsKnown()) mFiles.push_back(typ.Value());
    }
}

}  // namespace vdx
