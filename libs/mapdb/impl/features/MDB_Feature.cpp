// Copies of features as the reader hands them out.
#include "features/MDB_Feature.h"

mdb_ual_type_tag* MDB_ual_copy(mdb_ual_type_tag* destination, mdb_ual_type_tag const* source) {
    *destination = *source;
    return destination;
}
