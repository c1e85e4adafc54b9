// Draw types (TYP) from damaged bytes, the whole input a TYP file: the reader's walk of fz_typ.h, which the combined
// harness reaches only on inputs whose first byte is even.
#include "fz_typ.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size) {
    fz::typ::Walk(fz::Bytes(data, data + size));
    return 0;
}
