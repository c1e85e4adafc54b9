// The junction-view iterator of the tests: it hands the reader its files one after the other, each with the header
// values that the writer recorded, as a receiver's file layer would. Only programs that link the map reader use it.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "FIL_FileIntf.h"
#include "Test_JcvWriter.h"
#include "roads/MDB_JunctionViews.h"

namespace test {

struct JcvFiles_t {
    struct File_t {
        std::string name;  // Empty: the slot holds no file.
        fil::FilePtr_t file;
        JcvHeader_t header;
    };
    std::vector<File_t> files;
    std::size_t next = 0;
    int calls = 0;
};

// Request 1 starts with the first file, 0 goes on; 1 after the last.
inline int JcvIterate(std::uint8_t request, MDB_jcv_wa_tag_type* junction, void* context) {
    auto& files = *static_cast<JcvFiles_t*>(context);
    ++files.calls;
    if (request == 1) files.next = 0;
    if (files.next >= files.files.size()) return 1;
    JcvFiles_t::File_t const& f = files.files[files.next++];
    *junction = MDB_jcv_wa_tag_type{};
    junction->file = f.file;
    std::copy_n(f.name.begin(), std::min<std::size_t>(f.name.size(), 15), junction->name.begin());
    JcvHeader_t const& h = f.header;
    junction->map_tbl_ofst = h.mapTableOffset;
    junction->map_tbl_size = h.mapTableSize;
    junction->map_cnt = h.mapCount;
    junction->map_rec_size = h.mapRecordSize;
    junction->map_flag_len = h.mapFlagLen;
    junction->img_base = h.imgBase;
    junction->img_shift = h.imgShift;
    junction->img_key_bits = h.imgKeyBits;
    junction->lnk_tbl_ofst = h.linkTableOffset;
    junction->lnk_tbl_size = h.linkTableSize;
    junction->path_base = h.pathBase;
    junction->path_size = h.pathSize;
    junction->jcv_flags = h.flags;
    return 0;
}

}  // namespace test
