// The work area of one open traffic file. It follows the rules of MDB_WorkArea.h.
#pragma once

#include "FIL_FileIntf.h"

struct TRF_wa_type {
    fil::FilePtr_t file;
    struct values_type {
    } values{};
};

void TRF_init_work_area(TRF_wa_type* wa);  // Leaves the file.
