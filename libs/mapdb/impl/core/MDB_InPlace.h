// Work areas built in and ended in storage of the caller's, for the create and destroy functions of each kind.
#pragma once

#include <new>

namespace mdb {

template <class Record>
Record* CreateIn(void* storage) {
    return storage ? new (storage) Record() : nullptr;
}

template <class Record>
void DestroyIn(Record* record) {
    if (record) record->~Record();
}

}  // namespace mdb
