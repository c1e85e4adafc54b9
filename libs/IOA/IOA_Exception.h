#pragma once

#include "IOL_Exception.h"

namespace ioa {

// On its own: the receiver said something that the protocol does not allow, or lacks a protocol that is needed.
class Exception_t : public iol::Exception_t {
public:
    explicit Exception_t(glo::Origin_t origin = {}) : iol::Exception_t({}, origin) {}
};

class ProtocolNotSupportedException_t : public Exception_t {
public:
    explicit ProtocolNotSupportedException_t(glo::Origin_t origin = {}) : Exception_t(origin) {}
};

// The receiver could not compute a region's checksum.
class ChecksumFailed_t : public Exception_t {
public:
    explicit ChecksumFailed_t(glo::Origin_t origin = {}) : Exception_t(origin) {}
};

// The capability list names a data type for which we have no record.
class DataTypeNotFound_t : public Exception_t {
public:
    explicit DataTypeNotFound_t(glo::Origin_t origin = {}) : Exception_t(origin) {}
};

}  // namespace ioa
