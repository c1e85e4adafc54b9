#include "TRF_TrafficMessaging.h"

#include "MPB_FileHooks.h"
#include "WIN_Path.h"
#include "traffic/MDB_Traffic.h"

namespace mpl {

TrafficMessaging_t::TrafficMessaging_t() {
    TRF_init_work_area(&mWorkArea);
}

TrafficMessaging_t::TrafficMessaging_t(std::wstring const& path) : TrafficMessaging_t() {
    Open(path);
}

TrafficMessaging_t::~TrafficMessaging_t() {
    TRF_close(&mWorkArea);
}

void TrafficMessaging_t::Open(std::wstring const& path) {
    win::WPath_t const parts(path);
    MDB_user_hndl_type handle;
    handle.base_path = parts.Folder();
    std::string name;
    for (wchar_t const c : parts.FileName()) {
        if (c <= 0 || c > 0x7F) {  // Not ASCII: no such file can be named.
            TRF_close(&mWorkArea);
            TRF_init_work_area(&mWorkArea);
            return;
        }
        name.push_back(static_cast<char>(c));
    }
    // A file that is there but is refused, for its header or for a map table that could not be loaded, is no
    // traffic file without maps, which a trim would keep nothing of: it is closed, as one that cannot be read.
    if (TRF_open(&mWorkArea, name.c_str(), handle) != 0) {
        TRF_close(&mWorkArea);
        TRF_init_work_area(&mWorkArea);
    }
}

bool TrafficMessaging_t::IsOpen() const {
    return MDB_fopen_chk(mWorkArea.file);
}

int TrafficMessaging_t::Close() {
    return TRF_close(&mWorkArea);
}

void TrafficMessaging_t::Init() {
    TRF_init_work_area(&mWorkArea);
}

}  // namespace mpl
