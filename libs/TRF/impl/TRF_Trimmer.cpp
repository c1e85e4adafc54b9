/*
 * Offers the steps of trimming an open TRF file to a set of maps: listing its map ids, estimating
 * the result's size and running the trim, which is left to TRF_TrimmerBackEnd_t. mEmpty reflects
 * the last trim that ran to its end.
 */
#include "TRF_Trimmer.h"

#include <algorithm>

#include "MPB_FileHooks.h"
#include "TRF_BackEnd.h"
#include "TRF_Reader.h"

namespace {
constexpr char const* cFile = "libs/TRF/trf_trimmer";
}

namespace trf {

Trimmer_t::Trimmer_t(TRF_wa_type& wa) : mWorkArea(wa) {
    RuntimeErrorCheck(MDB_fopen_chk(wa.file), "TRF file pointer is NULL in trf::Trimmer_t constructor", cFile,
                      __LINE__);
}

unsigned long Trimmer_t::EstimateSize(std::vector<unsigned long> const& mapIds) {
    // An empty info section trims to nothing.
    if (mWorkArea.values.range45 == 0) return 0;
    unsigned long const infoBytes = TRF_Reader_t::GetInfoBytesForMapId(mWorkArea, mapIds);
    std::int64_t const fileSize = mdb_fseek(mWorkArea.file, 0, 2);
    RuntimeErrorCheck(fileSize >= 0, "Failed to get size of TRF file", cFile, __LINE__);
    // Assumes that the file shrinks in proportion to its info section, with a tenth added below. A
    // 1000-byte file that keeps 100 of 400 info bytes gives 250, then 275.
    double const share = double(fileSize) * (double(infoBytes) / double(mWorkArea.values.range45));
    auto const clamped = static_cast<std::uint32_t>(std::clamp(share, 0.0, 4294967295.0));
    float const grown = static_cast<float>(clamped) * 1.1f;
    // The margin can push the value past 32 bits, where the cast would be undefined, so it is
    // capped first.
    return grown >= 4294967296.0f ? 4294967295ul : static_cast<unsigned long>(static_cast<std::uint32_t>(grown));
}

void Trimmer_t::TrimTrf(std::string const& path, std::vector<unsigned long> const& mapIds, ProgressCallback_t callback,
                        void* context) {
    TRF_TrimmerBackEnd_t backEnd(mWorkArea);
    // Sorted in a copy, as the caller's list is const and may be in any order.
    std::vector<unsigned long> sorted = mapIds;
    std::sort(sorted.begin(), sorted.end());
    backEnd.Trim(path, sorted, callback, context);
    mEmpty = backEnd.IsEmpty();
}

bool Trimmer_t::GetMapIds(std::vector<unsigned long>& ids) {
    TRF_Reader_t::GetMapIdList(mWorkArea, ids);
    return true;
}

}  // namespace trf
