// Cuts a family's traffic file down to the maps that go to a receiver, and estimates the size of the result.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "TRF_Errors.h"
#include "traffic/MDB_TrfWorkArea.h"

namespace trf {

using ProgressCallback_t = bool (*)(unsigned char percent, void* context);

class Trimmer_t {
public:
    explicit Trimmer_t(TRF_wa_type& wa);  // The work area must hold an open file; it stays the caller's.
    virtual ~Trimmer_t() = default;

    // The estimated bytes of the file that TrimTrf would write for `mapIds`.
    unsigned long EstimateSize(std::vector<unsigned long> const& mapIds);
    // Writes the traffic file of the maps `mapIds` at `path` (UTF-8), or nothing when they need no record.
    void TrimTrf(std::string const& path, std::vector<unsigned long> const& mapIds, ProgressCallback_t callback,
                 void* context);
    bool GetMapIds(std::vector<unsigned long>& ids);
    bool IsEmpty() const { return mEmpty; }

private:
    TRF_wa_type& mWorkArea;
    bool mEmpty = false;
};

}  // namespace trf
