// The reader's state of one map as the maps library holds it: one work area shared by the handles of that map.
#pragma once

#include "GLO_SmartPtr.h"
#include "core/MDB_WorkArea.h"

namespace mpl {

// The reader's state of one map, shared by the handles of the maps library. The last one closes the map.
class MapWorkArea_t : public glo::RefCounter_t {
public:
    MapWorkArea_t() { MDB_init_work_area(&mWorkArea); }
    MapWorkArea_t(MapWorkArea_t const&) = delete;
    MapWorkArea_t& operator=(MapWorkArea_t const&) = delete;
    ~MapWorkArea_t() override;

    bool IsOpen() const;  // Opened and not closed since.
    MDB_work_area_tag_type& WorkArea() { return mWorkArea; }
    MDB_work_area_tag_type const& WorkArea() const { return mWorkArea; }

private:
    MDB_work_area_tag_type mWorkArea;
};

}  // namespace mpl
