/*
 * Drops one reference and deletes the object with the last one.
 */
#include "GLO_SmartPtr.h"

namespace glo {

void RefCounter_t::Release() const {
    if (--mCount == 0) delete this;
}

}  // namespace glo
