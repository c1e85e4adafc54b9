// The errors of disk images. Those of the files inside one are fil::FileError_t.
#pragma once

#include "GLO_Exception.h"

namespace dsk {

// What the medium holds is no image, or a damaged one.
class BadStream_t : public glo::Exception_t {
public:
    explicit BadStream_t(glo::Origin_t origin = {}) : Exception_t({}, origin) {}
};

// No free block or sector is left, or a count of blocks does not fit in 16 bits.
class DiskFull_t : public glo::Exception_t {
public:
    explicit DiskFull_t(glo::Origin_t origin = {}) : Exception_t({}, origin) {}
};

// A set of files needs more than the largest image, 4 GiB.
class ExceededMaxDiskSize_t : public glo::Exception_t {
public:
    explicit ExceededMaxDiskSize_t(glo::Origin_t origin = {}) : Exception_t({}, origin) {}
};

// The root directory must stay in one piece, and the block after it is taken.
class RootDirFull_t : public glo::Exception_t {
public:
    explicit RootDirFull_t(glo::Origin_t origin = {}) : Exception_t({}, origin) {}
};

}  // namespace dsk
