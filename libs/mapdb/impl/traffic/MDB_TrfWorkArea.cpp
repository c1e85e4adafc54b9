// Setting up the work area of a traffic file.
#include "traffic/MDB_TrfWorkArea.h"

void TRF_init_work_area(TRF_wa_type* wa) {
    wa->values = {};
    wa->second_table = {};
}
