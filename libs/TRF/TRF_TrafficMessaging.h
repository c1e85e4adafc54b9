// A family's traffic location file, opened by path for as long as the object lives.
#pragma once

#include <string>

#include "traffic/MDB_TrfWorkArea.h"

namespace mpl {

class TrafficMessaging_t {
public:
    TrafficMessaging_t();  // No file is open.
    explicit TrafficMessaging_t(std::wstring const& path);
    TrafficMessaging_t(TrafficMessaging_t const&) = delete;
    TrafficMessaging_t& operator=(TrafficMessaging_t const&) = delete;
    virtual ~TrafficMessaging_t();

    // Opens the file at `path` and loads its header and map table; reports nothing. A missing or unreadable file,
    // one whose header is refused (a wrong magic or version) and one whose map table cannot be read leave no file
    // open, so that the trimmer fails on them rather than take them for files without maps.
    void Open(std::wstring const& path);
    bool IsOpen() const;
    int Close();  // 0, or 1 when no file was open.
    void Init();  // Clears the header values again; the file stays.
    TRF_wa_type& WorkArea() const { return mWorkArea; }

private:
    mutable TRF_wa_type mWorkArea;
};

}  // namespace mpl
