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
    // or one whose map table cannot be read, leaves no file open. A file with a wrong magic or version stays open
    // with header values of 0: it holds no countries and no maps.
    void Open(std::wstring const& path);
    bool IsOpen() const;
    int Close();  // 0, or 1 when no file was open.
    void Init();  // Clears the header values again; the file stays.
    TRF_wa_type& WorkArea() const { return mWorkArea; }

private:
    mutable TRF_wa_type mWorkArea;
};

}  // namespace mpl
