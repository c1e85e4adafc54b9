#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "BIN_Stream.h"
#include "BIO_Bitmap.h"
#include "GLO_AutoPtr.h"

namespace fil {
class File_t;
}

namespace poi {

// A point's icon, in the receivers' layout. Magenta is transparent.
struct Symbol_t {
    void Write(bin::ostream& out) const;

    std::uint16_t id = 0;
    BIO_image_def_typ definition;
    std::vector<std::uint32_t> pixels;
    std::vector<BIO_rgb_typ> colours;
};

// Empty when the file is not a BMP picture that can be converted, and then `why` tells why, such as "it is compressed:
// save it as an uncompressed BMP"; fil::FileError_t when it cannot be opened or read.
glo::AutoPtr<Symbol_t> OpenBitmap(std::wstring const& path);
glo::AutoPtr<Symbol_t> ReadBitmap(fil::File_t& file, std::wstring const& path,  // Opened at its start.
                                  std::wstring* why = nullptr);

}  // namespace poi
