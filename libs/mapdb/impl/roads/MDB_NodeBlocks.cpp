// The NOD readers of both formats: block headers and their cache, the block-location index, node records and
// external ids first, then link types and link entries. The format-2 reader of each comes before the format-1 one.
#include "roads/MDB_NodeBlocks.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <optional>

#include "bits/MDB_Search.h"
#include "bits/MDB_Status.h"
#include "impl/core/MDB_NodImpl.h"

using namespace mdb;

namespace {

constexpr std::uint32_t cBlock2Fixed = 19;
constexpr std::uint32_t cBlock1Fixed = 9;

// The longitude and latitude widths of the format-2 node record's width codes; code 7 is invalid.
constexpr std::array<std::array<std::uint8_t, 2>, 7> cNodeWidths = {
    {{12, 12}, {8, 16}, {16, 8}, {16, 16}, {12, 20}, {20, 12}, {20, 20}}};

std::uint32_t FlagBit(std::uint32_t flags, int bit) {
    return (flags >> bit) & 1u;
}

// Where a format-2 block lies, when inside the section.
bool Block2Position(NodHeader_t const& h, std::uint32_t blockId, std::uint64_t* position) {
    std::uint64_t relative = 0;
    return h.Format2() && Shifted(blockId, h.BlockShift(), &relative) &&
           InSection(h.Node2Offset(), h.Node2Size(), relative, position);
}

bool Block1Position(NodHeader_t const& h, std::uint32_t blockId, std::uint64_t* position) {
    std::uint64_t relative = 0;
    return Shifted(blockId, h.BlockShift(), &relative) && InSection(h.Node1Offset(), h.Node1Size(), relative, position);
}

// The bytes of a format-2 block before its external ids: the fixed part and the link entries.
std::uint64_t Block2LinkTableEnd(MDB_rte_node_block_type const* block) {
    std::uint64_t const bits = std::uint64_t{block->lnk_cnt} * block->lnk_bits;
    return cBlock2Fixed + FlagBit(block->blk_flags, 11) + (bits + 7) / 8;
}

// The start of a format-2 block's link-type records, relative to the block.
std::uint64_t Block2TypesStart(MDB_rte_node_block_type const* block) {
    return Block2LinkTableEnd(block) + 3ull * block->ext_cnt;
}

std::uint64_t Block2ValuesStart(NodHeader_t const& h, MDB_rte_node_block_type const* block) {
    return Block2TypesStart(block) + std::uint64_t{block->type_cnt} * h.LinkTypeSize();
}

int ReadAt(MDB_nod_wa_type const* nod, std::uint64_t position, void* buffer, std::uint32_t length) {
    return NodRead(nod, nod->files[0], position, buffer, length);
}

// The `length` bytes at `position` followed by 8 readable bytes, for the field loads of MemoryBits_t: in place in the
// page that holds them, else copied into `buffer` (room for length + 8 bytes, the 8 set to 0); null when the read
// fails. The page's bytes are the file's; they stay in place until the next read.
[[gnu::always_inline]] inline std::uint8_t const* InPlace(MDB_nod_wa_type const* nod, std::uint64_t position,
                                                          std::uint32_t length, std::uint8_t* buffer) {
    std::uint32_t available = 0;
    std::uint8_t const* bytes = NodBytes(nod, nod->files[0], position, &available);
    if (bytes && available >= length + 8) return bytes;
    std::memset(buffer + length, 0, 8);
    return ReadAt(nod, position, buffer, length) == 0 ? buffer : nullptr;
}

std::uint32_t ReadValue(MDB_nod_wa_type const* nod, std::uint64_t position, std::uint32_t bytes, int* status) {
    std::uint8_t raw[4] = {};
    *status = bytes > 4 ? 1 : ReadAt(nod, position, raw, bytes);
    return U32(raw, 0);
}

// The cached header of a block, by the key the caller looks for; the slot's index or the count when none.
template <class Match>
std::size_t FindHeader(MDB_nod_caches_type& caches, Match const& match) {
    if (caches.headers_mark) {
        caches.headers_mark = 0;
        caches.headers.fill(AllOnes());
    }
    for (std::size_t i = 0; i < caches.headers.size(); ++i) {
        if (caches.headers[i].blk_id == 0xFFFFFFFF) break;
        if (match(caches.headers[i])) return i;
    }
    return caches.headers.size();
}

// The page that holds `position`, filled from the file into its slot when the slot holds another; -1 where the file has
// no bytes or cannot be read, which the caller leaves to the file.
int Page(MDB_nod_pages_type& store, fil::FilePtr_t const& file, std::uint64_t position) {
    std::uint64_t const number = position >> store.page_shift;
    std::uint64_t const start = number << store.page_shift;
    if (!MDB_fopen_chk(file)) return -1;
    if (store.starts[store.last] == start) return static_cast<int>(store.last);
    std::size_t const slot = number & (store.page_cnt - 1);
    if (store.starts[slot] == start) {
        store.last = static_cast<std::uint32_t>(slot);
        return static_cast<int>(slot);
    }
    if (store.file_size < 0) store.file_size = mdb_fseek(file, 0, 2);
    if (store.file_size < 0 || start >= static_cast<std::uint64_t>(store.file_size)) return -1;
    auto const length = static_cast<std::uint32_t>(
        std::min<std::uint64_t>(store.page_size, static_cast<std::uint64_t>(store.file_size) - start));
    store.starts[slot] = ~std::uint64_t{0};
    if (store.bytes.empty()) store.bytes.resize(std::size_t{store.page_cnt} * store.page_size);
    if (mdb_fread(file, static_cast<std::int64_t>(start), store.Bytes(slot), length, nullptr) != 0) return -1;
    store.starts[slot] = start;
    store.lengths[slot] = length;
    store.last = static_cast<std::uint32_t>(slot);
    return static_cast<int>(slot);
}

// The bytes of the pages from `position` on, up to the end of its page; null and 0 where `Page` finds none.
std::uint8_t const* Paged(MDB_nod_pages_type& store, fil::FilePtr_t const& file, std::uint64_t position,
                          std::uint32_t* count) {
    *count = 0;
    int const page = Page(store, file, position);
    if (page < 0) return nullptr;
    auto const index = static_cast<std::size_t>(page);
    std::uint64_t const offset = position - store.starts[index];
    if (offset >= store.lengths[index]) return nullptr;  // Beyond the end of the file, in its last page.
    *count = static_cast<std::uint32_t>(store.lengths[index] - offset);
    return store.Bytes(index) + offset;
}

// A bit reader's refill from the pages: the next bytes up to the page's end, at most a few words of them, copied.
int PagesRebuf(mdb_fbitbuf_tag_type* reader, void* context) {
    constexpr std::uint32_t cRefill = 64;
    std::uint64_t const position = reader->base + static_cast<std::uint64_t>(reader->next - reader->begin);
    std::uint32_t available = 0;
    auto* store = static_cast<MDB_nod_pages_type*>(context);
    std::uint8_t const* bytes = PageBytes(store, reader->file, position, &available);
    if (bytes == nullptr) bytes = Paged(*store, reader->file, position, &available);
    if (bytes == nullptr) return mdb_fbitbuf_file_rebuf(reader, nullptr);
    std::uint32_t const count = std::min(cRefill, available);
    if (count == cRefill) {
        std::memcpy(reader->window.data(), bytes, cRefill);  // Most refills: a copy of known size.
    } else {
        std::memcpy(reader->window.data(), bytes, count);
    }
    reader->begin = reader->next = reader->window.data();
    reader->end = reader->window.data() + count;
    reader->base = position;
    return MDB_DONE;
}

}  // namespace

int mdb::NodReadPaged(MDB_nod_wa_type const* nod, fil::FilePtr_t const& file, std::uint64_t position, void* buffer,
                      std::uint32_t length) {
    auto* out = static_cast<std::uint8_t*>(buffer);
    while (nod->pages && length > 0) {
        std::uint32_t available = 0;
        std::uint8_t const* bytes = Paged(*nod->pages, file, position, &available);
        if (bytes == nullptr) break;
        std::uint32_t const count = std::min(length, available);
        std::memcpy(out, bytes, count);
        out += count;
        position += count;
        length -= count;
    }
    if (length == 0) return 0;
    return position > 0xFFFFFFFFu ? 1 : mdb_fread(file, static_cast<std::int64_t>(position), out, length, nullptr);
}

std::uint8_t const* mdb::NodBytesPaged(MDB_nod_wa_type const* nod, fil::FilePtr_t const& file, std::uint64_t position,
                                       std::uint32_t* count) {
    *count = 0;
    return nod->pages ? Paged(*nod->pages, file, position, count) : nullptr;
}

int mdb::NodBits(MDB_nod_wa_type const* nod, fil::FilePtr_t const& file, std::uint64_t position,
                 mdb_fbitbuf_tag_type* reader) {
    if (position > 0xFFFFFFFFu) return MDB_FAILED;
    if (!nod->pages) return mdb_fbitbuf_init(file, static_cast<std::uint32_t>(position), 0, reader);
    // As mdb_fbitbuf_init_custom starts it: empty, then refilled.
    mdb_fbitbuf_init_on(file, static_cast<std::uint32_t>(position), nullptr, 0, PagesRebuf, nod->pages.get(), reader);
    return PagesRebuf(reader, nod->pages.get()) == MDB_DONE ? MDB_DONE : MDB_FAILED;
}

// The bytes of a block from `position` on, read once: fields that lie within them are taken from memory.
struct BlockBytes_t {
    BlockBytes_t(MDB_nod_wa_type const* part, std::uint64_t position, std::uint64_t sectionEnd)
        : nod(part), at(position) {
        length = static_cast<std::uint32_t>(std::min<std::uint64_t>(sizeof bytes, sectionEnd - position));
        if (ReadAt(nod, position, bytes, length) != 0) length = 0;
    }
    // `count` bytes at `offset` into the block.
    int Read(std::uint64_t offset, void* out, std::uint32_t count) const {
        if (offset + count <= length) {
            std::memcpy(out, bytes + offset, count);
            return 0;
        }
        return ReadAt(nod, at + offset, out, count);
    }
    MDB_nod_wa_type const* nod;
    std::uint64_t at;
    std::uint8_t bytes[64] = {};
    std::uint32_t length = 0;  // 0 when the read failed.
};

int mdb_get_node_block_header_frmt2(MDB_nod_wa_type* nod, MDB_rte_node_block_type* block) {
    MDB_rte_node_block_type cleared;
    cleared.blk_id = block->blk_id;
    cleared.map_id = block->map_id;
    cleared.lctn_ndx = block->lctn_ndx;
    *block = cleared;
    NodHeader_t const h(nod);
    std::uint64_t position = 0;
    if (!Block2Position(h, block->blk_id, &position)) return MDB_FAILED;
    BlockBytes_t const bytes(nod, position, std::uint64_t{h.Node2Offset()} + h.Node2Size());
    std::uint8_t fixed[cBlock2Fixed + 1] = {};
    if (bytes.length < cBlock2Fixed || bytes.Read(0, fixed, cBlock2Fixed) != 0) return MDB_FAILED;
    block->blk_flags = static_cast<std::uint16_t>(U16(fixed, 0));
    block->lon_base = static_cast<std::int32_t>(U32(fixed, 2));
    block->lat_base = static_cast<std::int32_t>(U32(fixed, 6));
    block->lnk_base = U32(fixed, 10);
    block->lnk_bits = static_cast<std::uint16_t>(U16(fixed, 14));
    block->lnk_cnt = fixed[16];
    block->ext_cnt = fixed[17];
    block->type_cnt = fixed[18];
    if (FlagBit(block->blk_flags, 11) && bytes.Read(cBlock2Fixed, &block->val_cnt, 1) != 0) return MDB_FAILED;
    std::uint64_t at = Block2ValuesStart(h, block) + 2ull * block->val_cnt;
    if (std::uint32_t const width = block->blk_flags & 3u; width != 0) {
        std::uint8_t raw[4] = {};
        if (bytes.Read(at, raw, width) != 0) return MDB_FAILED;
        block->dr_len = U32(raw, 0);
        at += width + std::uint64_t{block->dr_len};
    }
    if (FlagBit(block->blk_flags, 12)) {
        std::uint8_t mask = 0;
        if (bytes.Read(at, &mask, 1) != 0) return MDB_FAILED;
        block->opt_mask = mask & 7u;
    }
    return MDB_DONE;
}

namespace {

// The slot of the found-block store that keeps the header of block `id` as its format's reader read it; null when the
// part keeps none or its file is closed.
MDB_rte_node_block_type* HeaderSlot(MDB_nod_wa_type const* nod, std::uint32_t id, bool format2) {
    MDB_nod_found_blocks_type* store = nod->found_blocks.get();
    if (!store || !MDB_fopen_chk(nod->files[0]) || format2 != NodHeader_t(nod).Format2()) return nullptr;
    if (store->headers.empty()) store->headers.assign(MDB_nod_found_blocks_type::header_cnt, AllOnes());
    return &store->headers[id % MDB_nod_found_blocks_type::header_cnt];
}

// The header through the header cache, and with `slots` through the found-block store's slot by id as well.
int CachedHeader(MDB_nod_wa_type* nod, MDB_rte_node_block_type* block,
                 int (*read)(MDB_nod_wa_type*, MDB_rte_node_block_type*), bool slots = true) {
    MDB_nod_caches_type& caches = nod->values.caches;
    std::uint32_t const id = block->blk_id;
    std::uint32_t const mapId = block->map_id;
    std::size_t const hit = FindHeader(caches, [&](MDB_rte_node_block_type const& e) { return e.blk_id == id; });
    if (hit < caches.headers.size()) {
        *block = caches.headers[hit];
        block->map_id = mapId;
        MoveToFront(std::span(caches.headers), hit, &caches.headers_mark);
        return MDB_DONE;
    }
    // A header read by block id does not know its location record.
    block->lctn_ndx = 0xFFFFFFFF;
    MDB_rte_node_block_type* const slot =
        slots ? HeaderSlot(nod, id, read == mdb_get_node_block_header_frmt2) : nullptr;
    if (slot && slot->blk_id == id && id != AllOnes().blk_id) {  // All ones marks a slot that holds nothing.
        *block = *slot;
        block->map_id = mapId;
    } else {
        if (int const status = read(nod, block); status != MDB_DONE) return status;
        if (slot) *slot = *block;
    }
    PushFront(std::span(caches.headers), *block, &caches.headers_mark);
    return MDB_DONE;
}

}  // namespace

int mdb_get_node_block_header_cached_frmt2(MDB_nod_wa_type* nod, MDB_rte_node_block_type* block) {
    return CachedHeader(nod, block, mdb_get_node_block_header_frmt2);
}

int mdb_get_node_block_header_cached_frmt1(MDB_nod_wa_type* nod, MDB_rte_node_block_type* block) {
    return CachedHeader(nod, block, mdb_get_node_block_header_frmt1);
}

int mdb_get_blk_from_ndx_frmt2(MDB_nod_wa_type* nod, std::uint32_t index, MDB_rte_node_block_type* block) {
    MDB_nod_caches_type& caches = nod->values.caches;
    // All ones marks headers whose location record is not known: never a key.
    std::size_t const hit =
        index == 0xFFFFFFFF ? caches.headers.size()
                            : FindHeader(caches, [&](MDB_rte_node_block_type const& e) { return e.lctn_ndx == index; });
    if (hit < caches.headers.size()) {
        std::uint32_t const mapId = block->map_id;
        *block = caches.headers[hit];
        block->map_id = mapId;
        MoveToFront(std::span(caches.headers), hit, &caches.headers_mark);
        return MDB_DONE;
    }
    MDB_rte_blk_lctn_type location;
    if (int const status = mdb_get_blk_lctn_type_frmt2(nod, &location, index); status != MDB_DONE) return status;
    block->blk_id = static_cast<std::uint32_t>(location.blk_id);
    block->lctn_ndx = index;
    if (int const status = mdb_get_node_block_header_frmt2(nod, block); status != MDB_DONE) return status;
    PushFront(std::span(caches.headers), *block, &caches.headers_mark);
    return MDB_DONE;
}

namespace {

// The value of a location record of `width` bytes held in memory, assembled in a register: the searches read one
// record after another, and a value put together from bytes just stored would wait for those stores.
std::uint32_t RecordValue(std::uint8_t const* record, std::uint32_t width) {
    std::uint32_t value = 0;
    for (std::uint32_t k = 0; k < width; ++k) value |= std::uint32_t{record[k]} << (8 * k);
    return value;
}

// The end of each location record of a format-2 section held whole, in order: the record's value shifted, as
// the readers take it from the file.
class RecordEnds_t {
public:
    RecordEnds_t(std::uint8_t const* section, NodHeader_t const& h)
        : bytes(section),
          size(h.LocationRecordSize()),
          width(h.LocationWidth()),
          shift(h.BlockShift()),
          count(size == 0 ? 0 : h.LocationSize() / size) {}

    // Whether every record lies whole in the section and its end fits in 32 bits.
    bool Readable() const { return width <= size && shift < 32; }
    std::uint32_t Count() const { return count; }
    // Of record `index`, below the count; false where the shifted value does not fit in 32 bits.
    bool End(std::uint32_t index, std::uint32_t* end) const {
        std::uint64_t shifted = 0;
        if (!Shifted(RecordValue(bytes + std::size_t{index} * size, width), shift, &shifted)) return false;
        *end = static_cast<std::uint32_t>(shifted);
        return true;
    }

private:
    std::uint8_t const* bytes;
    std::uint32_t size, width, shift, count;
};

// Files the location records read whole in the store's directory, where their ends ascend: the stretches are the
// smallest power of two of positions that leaves at most one of them a record.
void MakeDirectory(MDB_nod_found_blocks_type* store, NodHeader_t const& h) {
    RecordEnds_t const records(store->locations.data(), h);
    std::uint32_t const count = records.Count();
    if (!h.Format2() || count == 0 || !records.Readable()) return;
    std::uint32_t last = 0;
    for (std::uint32_t i = 0; i < count; ++i) {
        std::uint32_t end = 0;
        if (!records.End(i, &end) || end < last) return;
        last = end;
    }
    std::uint32_t shift = 0;
    while ((std::uint64_t{last} >> shift) + 1 > count) ++shift;
    store->directory.resize((std::size_t{last} >> shift) + 1);
    store->directory_shift = shift;
    // Every end was read above, so each reads again.
    auto const endOf = [&](std::uint32_t i) {
        std::uint32_t end = 0;
        records.End(i, &end);
        return end;
    };
    std::uint32_t i = 0;
    for (std::size_t k = 0; k < store->directory.size(); ++k) {
        while (i < count && endOf(i) < (std::uint64_t{k} << shift)) ++i;
        store->directory[k] = i;
    }
}

// The location section's bytes, read whole on the first lookup when the section lies inside the file, with their
// directory; null when the part keeps none, the file is closed or the section could not be read.
std::uint8_t const* LocationBytes(MDB_nod_wa_type const* nod, NodHeader_t const& h) {
    MDB_nod_found_blocks_type* store = nod->found_blocks.get();
    if (!store || !MDB_fopen_chk(nod->files[0])) return nullptr;
    if (!store->locations_read) {
        store->locations_read = true;
        std::int64_t const fileSize = mdb_fseek(nod->files[0], 0, 2);
        std::uint64_t const end = std::uint64_t{h.LocationOffset()} + h.LocationSize();
        if (fileSize >= 0 && h.LocationSize() != 0 && end <= static_cast<std::uint64_t>(fileSize)) {
            store->locations.resize(h.LocationSize());
            if (mdb_fread(nod->files[0], h.LocationOffset(), store->locations.data(), h.LocationSize(), nullptr) != 0) {
                store->locations.clear();
            } else {
                MakeDirectory(store, h);
            }
        }
    }
    return store->locations.empty() ? nullptr : store->locations.data();
}

// The lowest location record whose end is not below the position, the record count where none is, from the
// directory; false where the part has none or its file is closed. Within a stretch the records are searched by
// halves.
bool DirectoryFind(MDB_nod_wa_type const* nod, NodHeader_t const& h, std::uint32_t position, std::uint32_t* index) {
    if (h.LocationRecordSize() == 0 || !LocationBytes(nod, h)) return false;
    MDB_nod_found_blocks_type const* const store = nod->found_blocks.get();
    std::vector<std::uint32_t> const& directory = store->directory;
    if (directory.empty()) return false;
    RecordEnds_t const records(store->locations.data(), h);
    std::size_t const k = position >> store->directory_shift;
    if (k >= directory.size()) {
        *index = records.Count();
        return true;
    }
    // The stretch's next entry is a record whose end lies beyond the position.
    std::uint32_t lo = directory[k], hi = k + 1 < directory.size() ? directory[k + 1] : records.Count();
    while (lo < hi) {
        std::uint32_t const mid = lo + (hi - lo) / 2;
        std::uint32_t end = 0;
        records.End(mid, &end);
        if (end < position) {
            lo = mid + 1;
        } else {
            hi = mid;
        }
    }
    *index = lo;
    return true;
}

// The block-location records of a format-2 part. The searches probe all over the table: its records come from the
// section read whole, else from the file, past the pages. A record that runs past the section's end is read from the
// file as it stands.
class Locations_t {
public:
    explicit Locations_t(MDB_nod_wa_type const* part)
        : nod(part),
          h(part),
          size(h.LocationRecordSize()),
          width(h.LocationWidth()),
          table(size != 0 && h.Format2() ? LocationBytes(part, h) : nullptr) {}

    // The block id of record `index`, and its position shifted.
    int Read(std::uint32_t index, std::uint32_t* blockId, std::uint32_t* end) const {
        if (size == 0 || !h.Format2()) return 1;
        std::uint64_t position = 0;
        std::uint64_t const relative = std::uint64_t{index} * size;
        if (!InSection(h.LocationOffset(), h.LocationSize(), relative, &position)) return 1;
        int status = 0;
        if (table && relative + width <= h.LocationSize()) {
            *blockId = RecordValue(table + relative, width);
        } else {
            std::uint8_t raw[4] = {};
            status = mdb_fread(nod->files[0], static_cast<std::int64_t>(position), raw, width, nullptr);
            *blockId = U32(raw, 0);
        }
        std::uint64_t shifted = 0;
        if (status != MDB_DONE || !Shifted(*blockId, h.BlockShift(), &shifted)) return 1;
        *end = static_cast<std::uint32_t>(shifted);
        return 0;
    }

private:
    MDB_nod_wa_type const* nod;
    NodHeader_t h;
    std::uint32_t size;
    std::uint32_t width;
    std::uint8_t const* table;
};

}  // namespace

int mdb_get_blk_lctn_type_frmt2(MDB_nod_wa_type* nod, MDB_rte_blk_lctn_type* location, std::uint32_t index) {
    *location = {0, 0, index, -1};
    Locations_t const table(nod);
    std::uint32_t id = 0, end = 0;
    if (table.Read(index, &id, &end) != 0) return MDB_FAILED;
    location->blk_id = static_cast<std::int32_t>(id);
    location->lctn_end = end;
    if (index == 0) return MDB_DONE;
    std::uint32_t previous = 0;
    return table.Read(index - 1, &previous, &location->lctn_start);
}

int blk_lctn_bscf_frmt2(void* context, std::uint32_t index) {
    auto* search = static_cast<mdb_blk_lctn_srch_type*>(context);
    if (search->status != MDB_DONE) return MDB_BSCF_FAIL;
    MDB_rte_blk_lctn_type record;
    if (int const status = mdb_get_blk_lctn_type_frmt2(search->nod, &record, index); status != MDB_DONE) {
        search->status = status;
        return MDB_BSCF_FAIL;
    }
    if (record.lctn_end < search->position) return MDB_BSCF_AFTER;
    if (search->position < record.lctn_start) return MDB_BSCF_BEFORE;
    search->found = record;
    return MDB_BSCF_MATCH;
}

namespace {

// The slot of the found-block store that keeps the record found for `position`; null when the part keeps none.
MDB_nod_found_location_type* PositionSlot(MDB_nod_wa_type const* nod, std::uint32_t position) {
    MDB_nod_found_blocks_type* store = nod->found_blocks.get();
    if (!store) return nullptr;
    if (store->positions.empty()) {
        using Found_t = MDB_nod_found_blocks_type;
        std::int64_t const fileSize = MDB_fopen_chk(nod->files[0]) ? mdb_fseek(nod->files[0], 0, 2) : -1;
        std::size_t const share =
            fileSize > 0 ? static_cast<std::size_t>(fileSize) / 16 / sizeof(MDB_nod_found_location_type) : 0;
        store->positions.resize(
            std::clamp(std::bit_floor(std::max<std::size_t>(share, 1)), Found_t::position_min, Found_t::position_max));
    }
    std::uint32_t const hash = position * 0x9E3779B1u;
    return &store->positions[(hash ^ (hash >> 16)) & (store->positions.size() - 1)];
}

int FindLocation(MDB_nod_wa_type* nod, std::uint32_t position, MDB_rte_blk_lctn_type* location);
int Found(MDB_nod_wa_type* nod, std::uint32_t position, std::uint32_t index, std::uint32_t count,
          MDB_rte_blk_lctn_type* location);

}  // namespace

int mdb_find_blk_lctn_type_frmt2(MDB_nod_wa_type* nod, std::uint32_t position, MDB_rte_blk_lctn_type* location) {
    // The directory answers at once: the slots serve parts without one.
    if (LocationBytes(nod, NodHeader_t(nod)) && !nod->found_blocks->directory.empty()) {
        return FindLocation(nod, position, location);
    }
    MDB_nod_found_location_type* const slot = PositionSlot(nod, position);
    if (slot && slot->position == position && slot->location.lctn_start != slot->location.lctn_end &&
        MDB_fopen_chk(nod->files[0])) {
        *location = slot->location;
        return 0;
    }
    int const status = FindLocation(nod, position, location);
    if (slot && status == MDB_DONE && location->blk_id >= 0) *slot = {position, *location};
    return status;
}

namespace {

int FindLocation(MDB_nod_wa_type* nod, std::uint32_t position, MDB_rte_blk_lctn_type* location) {
    location->blk_id = -1;
    MDB_nod_caches_type& caches = nod->values.caches;
    if (caches.locations_mark) {
        caches.locations_mark = 0;
        for (MDB_rte_blk_lctn_type& entry : caches.locations) entry = {0, 0, 0, 0};
    }
    for (std::size_t i = 0; i < caches.locations.size(); ++i) {
        MDB_rte_blk_lctn_type const& e = caches.locations[i];
        if (e.lctn_start <= position && position <= e.lctn_end && e.lctn_start != e.lctn_end) {
            *location = e;
            MoveToFront(std::span(caches.locations), i, &caches.locations_mark);
            return MDB_DONE;
        }
    }
    NodHeader_t const h(nod);
    if (h.LocationRecordSize() == 0) return MDB_FAILED;
    std::uint32_t const count = h.LocationSize() / h.LocationRecordSize();
    std::uint32_t lo = 0;
    if (DirectoryFind(nod, h, position, &lo)) return Found(nod, position, lo, count, location);
    // Readers step from block to block: the records next to the cached ones nearest the position are tried first.
    // The record after one that ends below the position is the lowest that holds it; the one before one that starts
    // above it holds it alone when its own start lies below the position.
    MDB_rte_blk_lctn_type const* below = nullptr;
    MDB_rte_blk_lctn_type const* above = nullptr;
    for (MDB_rte_blk_lctn_type const& e : caches.locations) {
        if (e.lctn_start == e.lctn_end) continue;
        if (e.lctn_end < position && (!below || e.lctn_end > below->lctn_end)) below = &e;
        if (position < e.lctn_start && e.lctn_ndx != 0 && (!above || e.lctn_start < above->lctn_start)) above = &e;
    }
    for (std::uint64_t const index : {below ? below->lctn_ndx + 1ull : ~0ull, above ? above->lctn_ndx - 1ull : ~0ull}) {
        MDB_rte_blk_lctn_type near;
        if (index >= count || mdb_get_blk_lctn_type_frmt2(nod, &near, static_cast<std::uint32_t>(index)) != MDB_DONE)
            continue;
        if (near.lctn_start < position && position <= near.lctn_end) {
            *location = near;
            PushFront(std::span(caches.locations), *location, &caches.locations_mark);
            return MDB_DONE;
        }
    }
    // Records are in ascending order and each covers the positions from its predecessor's end to its own: the
    // lowest record whose end is not below the position holds it. Each probe reads one record.
    Locations_t const table(nod);
    std::uint32_t hi = count;
    while (lo < hi) {
        std::uint32_t const mid = lo + (hi - lo) / 2;
        std::uint32_t id = 0, end = 0;
        if (table.Read(mid, &id, &end) != 0) return MDB_FAILED;
        if (end < position) {
            lo = mid + 1;
        } else {
            hi = mid;
        }
    }
    return Found(nod, position, lo, count, location);
}

// The location record `index` found for the position, of `count`, into `*location` and the cache where it holds
// the position; none found where it is the count.
int Found(MDB_nod_wa_type* nod, std::uint32_t position, std::uint32_t index, std::uint32_t count,
          MDB_rte_blk_lctn_type* location) {
    if (index == count) return MDB_DONE;
    MDB_rte_blk_lctn_type found;
    if (int const status = mdb_get_blk_lctn_type_frmt2(nod, &found, index); status != MDB_DONE) return status;
    if (position < found.lctn_start) return MDB_DONE;
    *location = found;
    MDB_nod_caches_type& caches = nod->values.caches;
    PushFront(std::span(caches.locations), *location, &caches.locations_mark);
    return MDB_DONE;
}

}  // namespace

int mdb_find_node_block_frmt2(MDB_nod_wa_type* nod, std::uint32_t position, MDB_rte_blk_lctn_type* location,
                              MDB_rte_node_block_type* block) {
    using Found_t = MDB_nod_found_blocks_type;
    Found_t* found = nod->found_blocks.get();
    std::uint32_t const stretch = position >> Found_t::span_shift;
    if (MDB_nod_found_block_type const* hit = mdb_found_node_block_frmt2(nod, position)) {
        *location = hit->location;
        *block = hit->block;
        return MDB_DONE;
    }
    // The found blocks stand in for the store's memos by position and by id here.
    if (int const status = FindLocation(nod, position, location)) return status;
    if (location->blk_id < 0) return MDB_DONE;
    *block = {};
    block->blk_id = static_cast<std::uint32_t>(location->blk_id);
    if (int const status = CachedHeader(nod, block, mdb_get_node_block_header_frmt2, false)) return status;
    if (found) {
        if (found->blocks.empty()) found->blocks.resize(Found_t::set_cnt * Found_t::way_cnt);
        std::uint32_t const low =
            std::max(location->lctn_start >> Found_t::span_shift, stretch - std::min(stretch, Found_t::reach));
        std::uint32_t const high = std::min(location->lctn_end >> Found_t::span_shift, stretch + Found_t::reach);
        MDB_nod_found_block_type const entry{*location, *block, BlockDigest(block)};
        for (std::uint32_t k = low; k <= high; ++k) {
            MDB_nod_found_block_type* set = &found->blocks[k % Found_t::set_cnt * Found_t::way_cnt];
            static_assert(Found_t::way_cnt == 2);
            set[1] = set[0];
            set[0] = entry;
        }
    }
    return MDB_DONE;
}

std::int32_t mdb_get_offset_blk_id_frmt2(MDB_nod_wa_type* nod, std::uint32_t position) {
    MDB_rte_blk_lctn_type location;
    return mdb_find_blk_lctn_type_frmt2(nod, position, &location) == MDB_DONE ? location.blk_id : -1;
}

int mdb_get_extern_node_id_frmt2(MDB_nod_wa_type* nod, MDB_rte_node_block_type const* block, std::uint32_t index,
                                 std::uint32_t* id) {
    *id = 0xFFFFFFFF;
    NodHeader_t const h(nod);
    std::uint64_t position = 0;
    if (index >= block->ext_cnt || !Block2Position(h, block->blk_id, &position)) return MDB_FAILED;
    std::uint8_t raw[3];
    if (ReadAt(nod, position + Block2LinkTableEnd(block) + 3ull * index, raw, 3) != 0) return MDB_FAILED;
    *id = U24(raw, 0);
    return MDB_DONE;
}

int mdb_get_extern_node_ids_frmt2(MDB_nod_wa_type* nod, MDB_rte_node_block_type const* block, std::uint32_t* ids) {
    NodHeader_t const h(nod);
    std::uint64_t position = 0;
    if (!Block2Position(h, block->blk_id, &position)) return MDB_FAILED;
    std::array<std::uint8_t, 3 * 255> raw;
    std::uint32_t const length = 3u * block->ext_cnt;
    if (ReadAt(nod, position + Block2LinkTableEnd(block), raw.data(), length) != 0) return MDB_FAILED;
    for (std::uint32_t i = 0; i < block->ext_cnt; ++i) ids[i] = U24(raw.data(), 3 * i);
    return MDB_DONE;
}

namespace {

// Rounds a coordinate to `bits` significant bits, halves away upwards.
std::int32_t Rounded(std::int32_t value, std::uint32_t bits) {
    std::uint32_t const shift = 32 - bits;
    std::uint32_t const biased = static_cast<std::uint32_t>(value) + (1u << (shift - 1));
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::int32_t>(biased) >> shift) << shift);
}

}  // namespace

namespace {

// A format-2 node record as it lies in the file.
struct Node2_t {
    std::uint32_t lat, lon;
    std::uint32_t flags;
    std::uint32_t length;  // In bytes, before the adjacency data.
};

// The record of node `nodeId` against a block at those bases: 0, or 1 when it lies beyond the section, cannot be read
// or does not decode.
[[gnu::always_inline]] inline int DecodeNode2(MDB_nod_wa_type* nod, NodHeader_t const& h, std::uint32_t nodeId,
                                              std::int32_t lonBase, std::int32_t latBase, Node2_t* out) {
    std::uint64_t relative = 0, position = 0;
    if (!h.Format2() || !Shifted(nodeId, h.NodeShift(), &relative) ||
        !InSection(h.Node2Offset(), h.Node2Size(), relative, &position)) {
        return MDB_FAILED;
    }
    std::uint8_t raw[16];  // 8 for the record, 8 of room for the field loads
    auto const length = static_cast<std::uint32_t>(std::min<std::uint64_t>(8, h.Node2Size() - relative));
    std::uint8_t const* record = InPlace(nod, position, length, raw);
    if (!record) return MDB_FAILED;
    // The record's fields take at most 56 bits: they are taken from one word, once the record is known to hold them.
    std::uint64_t word = 0;
    std::memcpy(&word, record, sizeof word);  // 8 readable bytes from the record on
    std::uint32_t const flags = word & 0xFFu;
    std::uint32_t const precision = h.Precision();
    std::uint32_t const fractionBits = (flags & 8u) && precision <= 27 ? 28 - precision : 0;
    bool decoded = false;
    // Each width code with its widths as constants.
    auto const fields = [&]<std::size_t Code>() {
        constexpr std::uint32_t LonBits = cNodeWidths[Code][0], LatBits = cNodeWidths[Code][1];
        if (8u + LonBits + LatBits + 2 * fractionBits > 8 * length) return;
        std::uint32_t const shift = 32 - precision;
        out->lon = static_cast<std::uint32_t>(lonBase) +
                   (static_cast<std::uint32_t>(
                        Signed(static_cast<std::uint32_t>((word >> 8) & ((1u << LonBits) - 1)), LonBits))
                    << shift);
        out->lat = static_cast<std::uint32_t>(latBase) +
                   (static_cast<std::uint32_t>(
                        Signed(static_cast<std::uint32_t>((word >> (8 + LonBits)) & ((1u << LatBits) - 1)), LatBits))
                    << shift);
        out->length = 1 + (LonBits + LatBits) / 8u;
        if (fractionBits != 0) {
            std::uint64_t const fraction = word >> (8 + LonBits + LatBits);
            std::uint64_t const mask = (std::uint64_t{1} << fractionBits) - 1;
            out->lon |= static_cast<std::uint32_t>(fraction & mask) << 4;
            out->lat |= static_cast<std::uint32_t>((fraction >> fractionBits) & mask) << 4;
            ++out->length;
        }
        decoded = true;
    };
    switch (flags & 7u) {
        case 0: fields.operator()<0>(); break;
        case 1: fields.operator()<1>(); break;
        case 2: fields.operator()<2>(); break;
        case 3: fields.operator()<3>(); break;
        case 4: fields.operator()<4>(); break;
        case 5: fields.operator()<5>(); break;
        case 6: fields.operator()<6>(); break;
        default: break;  // Code 7 is invalid.
    }
    if (!decoded) return MDB_FAILED;
    out->flags = flags;
    return MDB_DONE;
}

}  // namespace

int mdb::NodeInfo2(MDB_nod_wa_type* nod, MDB_rte_node_block_type const* block, MDB_rte_node_info_type* node,
                   std::uint8_t roundBits, MDB_rte_node_info_type* kept) {
    NodHeader_t const h(nod);
    std::uint32_t const nodeId = node->node_id;
    Node2_t record;
    if (DecodeNode2(nod, h, nodeId, block->lon_base, block->lat_base, &record) != MDB_DONE) return MDB_FAILED;
    scposn_type const posn{static_cast<std::int32_t>(record.lat), static_cast<std::int32_t>(record.lon)};
    std::int32_t roundedLat = posn.lat, roundedLon = posn.lon;
    if (roundBits != 0 && h.Precision() >= roundBits) {
        roundedLat = Rounded(posn.lat, roundBits);
        roundedLon = Rounded(posn.lon, roundBits);
    }
    for (MDB_rte_node_info_type* out : {node, kept}) {
        if (!out) continue;
        out->node_id = nodeId;
        out->posn = posn;
        out->node_flags = static_cast<std::uint8_t>(record.flags & 0x78u);
        out->blk_id = block->blk_id;
        out->blk_dist = 0;
        out->rec_len = static_cast<std::uint8_t>(record.length);
        out->rnd_lat = roundedLat;
        out->rnd_lon = roundedLon;
    }
    return MDB_DONE;
}

int mdb_rte_get_node_info_frmt2(MDB_nod_wa_type* nod, MDB_rte_node_block_type const* block,
                                MDB_rte_node_info_type* node, std::uint8_t roundBits) {
    return NodeInfo2(nod, block, node, roundBits, nullptr);
}

int mdb_get_node_posn_frmt2(MDB_nod_wa_type* nod, MDB_rte_node_block_type const* block, std::uint32_t nodeId,
                            scposn_type* posn) {
    NodHeader_t const h(nod);
    std::optional<MDB_rte_node_block_type> found;  // Made only when the found blocks lack the block.
    if (!block) {
        std::uint64_t relative = 0;
        if (!Shifted(nodeId, h.NodeShift(), &relative)) return MDB_FAILED;
        if (MDB_nod_found_block_type const* hit =
                mdb_found_node_block_frmt2(nod, static_cast<std::uint32_t>(relative))) {
            block = &hit->block;
        } else {
            MDB_rte_blk_lctn_type location;
            MDB_rte_node_block_type* const read = &found.emplace();
            if (mdb_find_node_block_frmt2(nod, static_cast<std::uint32_t>(relative), &location, read) != MDB_DONE ||
                location.blk_id < 0) {
                return MDB_FAILED;
            }
            block = read;
        }
    }
    Node2_t record;
    if (DecodeNode2(nod, h, nodeId, block->lon_base, block->lat_base, &record) != MDB_DONE) return MDB_FAILED;
    *posn = {static_cast<std::int32_t>(record.lat), static_cast<std::int32_t>(record.lon)};
    return MDB_DONE;
}

int mdb_get_node_block_header_frmt1(MDB_nod_wa_type* nod, MDB_rte_node_block_type* block) {
    MDB_rte_node_block_type cleared;
    cleared.blk_id = block->blk_id;
    cleared.map_id = block->map_id;
    cleared.lctn_ndx = 0xFFFFFFFF;
    *block = cleared;
    NodHeader_t const h(nod);
    std::uint64_t position = 0;
    if (!Block1Position(h, block->blk_id, &position)) return MDB_FAILED;
    BlockBytes_t const bytes(nod, position, std::uint64_t{h.Node1Offset()} + h.Node1Size());
    std::uint8_t fixed[cBlock1Fixed];
    if (bytes.length < cBlock1Fixed || bytes.Read(0, fixed, cBlock1Fixed) != 0) return MDB_FAILED;
    std::uint32_t const flags = fixed[0];
    block->blk_flags = static_cast<std::uint16_t>(flags);
    block->lon_base = static_cast<std::int32_t>(static_cast<std::uint32_t>(S24(fixed, 1)) << 8);
    block->lat_base = static_cast<std::int32_t>(static_cast<std::uint32_t>(Signed(U24(fixed, 4) & 0x7FFFFFu, 23)) << 8);
    block->lnk_cnt = fixed[7];
    block->ext_cnt = fixed[8];
    std::uint64_t at = cBlock1Fixed + std::uint64_t{block->lnk_cnt} * h.LinkRecordSize() + 3ull * block->ext_cnt;
    if (std::uint32_t const width = flags & 3u; width != 0) {
        std::uint8_t raw[4] = {};
        if (bytes.Read(at, raw, width) != 0) return MDB_FAILED;
        block->dr_len = U32(raw, 0);
        at += width + std::uint64_t{block->dr_len};
    }
    std::uint8_t counts[3] = {};
    std::uint32_t const present = FlagBit(flags, 2) + FlagBit(flags, 3) + FlagBit(flags, 4);
    if (present != 0 && bytes.Read(at, counts, present) != 0) return MDB_FAILED;
    std::uint32_t next = 0;
    auto const take = [&](int bit) { return FlagBit(flags, bit) ? counts[next++] : 0u; };
    std::uint32_t const c1 = take(2), c2 = take(3), c3 = take(4);
    block->lon_base = static_cast<std::int32_t>(static_cast<std::uint32_t>(block->lon_base) | c1);
    block->lat_base = static_cast<std::int32_t>(static_cast<std::uint32_t>(block->lat_base) | c2);
    block->cnt3 = static_cast<std::uint8_t>(c3);
    return MDB_DONE;
}

int mdb_rte_get_node_rec_frmt1(MDB_nod_wa_type* nod, MDB_rte_node_info_type* node, std::int32_t* lonDelta,
                               std::int32_t* latDelta) {
    NodHeader_t const h(nod);
    std::uint64_t relative = 0, position = 0;
    if (!Shifted(node->node_id, h.NodeShift(), &relative) ||
        !InSection(h.Node1Offset(), h.Node1Size(), relative, &position)) {
        return MDB_FAILED;
    }
    // In place where the page holds the widest record, else read as the flags ask: the same bytes either way.
    std::uint8_t raw[6] = {};
    std::uint32_t available = 0;
    std::uint8_t const* record = NodBytes(nod, nod->files[0], position, &available);
    if (!record || available < sizeof raw) {
        if (ReadAt(nod, position, raw, 2) != 0) return MDB_FAILED;
        if (ReadAt(nod, position + 2, raw + 2, FlagBit(raw[1], 5) ? 4 : 3) != 0) return MDB_FAILED;
        record = raw;
    }
    std::uint32_t const flags = record[1];
    bool const wide = FlagBit(flags, 5);
    if (wide) {
        *lonDelta = static_cast<std::int16_t>(U16(record, 2));
        *latDelta = static_cast<std::int16_t>(U16(record, 4));
    } else {
        std::uint32_t const packed = U24(record, 2);
        *lonDelta = Signed(packed & 0xFFFu, 12);
        *latDelta = Signed(packed >> 12, 12);
    }
    node->blk_dist = record[0];
    node->node_flags = static_cast<std::uint8_t>(flags & 0x1Fu);
    node->rec_len = FlagBit(flags, 6) ? static_cast<std::uint8_t>(wide ? 6 : 5) : 0;
    std::uint64_t const blockId = (relative >> std::min<std::uint32_t>(h.BlockShift(), 63)) + record[0] + 1;
    if (h.BlockShift() >= 32 || blockId > 0xFFFFFFFFu) return MDB_FAILED;
    node->blk_id = static_cast<std::uint32_t>(blockId);
    return MDB_DONE;
}

void mdb_rte_place_node_frmt1(MDB_rte_node_block_type const* block, MDB_rte_node_info_type* node, std::int32_t lonDelta,
                              std::int32_t latDelta, std::uint8_t roundBits) {
    std::uint32_t const lon =
        (static_cast<std::uint32_t>(block->lon_base) & ~0xFFu) + (static_cast<std::uint32_t>(lonDelta) << 8);
    std::uint32_t const lat =
        (static_cast<std::uint32_t>(block->lat_base) & ~0xFFu) + (static_cast<std::uint32_t>(latDelta) << 8);
    node->posn = {static_cast<std::int32_t>(lat), static_cast<std::int32_t>(lon)};
    node->rnd_lat = node->posn.lat;
    node->rnd_lon = node->posn.lon;
    if (roundBits >= 1 && roundBits <= 23) {
        node->rnd_lat = Rounded(node->posn.lat, roundBits);
        node->rnd_lon = Rounded(node->posn.lon, roundBits);
    }
}

int mdb_rte_get_node_info_frmt1(MDB_nod_wa_type* nod, MDB_rte_node_block_type* block, MDB_rte_node_info_type* node,
                                std::uint8_t roundBits) {
    std::int32_t lonDelta = 0, latDelta = 0;
    if (int const status = mdb_rte_get_node_rec_frmt1(nod, node, &lonDelta, &latDelta)) return status;
    block->blk_id = node->blk_id;
    if (int const status = mdb_get_node_block_header_frmt1(nod, block)) return status;
    mdb_rte_place_node_frmt1(block, node, lonDelta, latDelta, roundBits);
    return MDB_DONE;
}

int mdb_get_extern_node_id_frmt1(MDB_nod_wa_type* nod, MDB_rte_node_block_type const* block, std::uint32_t index,
                                 std::uint32_t* id) {
    *id = 0xFFFFFFFF;
    NodHeader_t const h(nod);
    std::uint64_t position = 0;
    if (index >= block->ext_cnt || !Block1Position(h, block->blk_id, &position)) return MDB_FAILED;
    std::uint8_t raw[3];
    std::uint64_t const at =
        position + cBlock1Fixed + std::uint64_t{block->lnk_cnt} * h.LinkRecordSize() + 3ull * index;
    if (ReadAt(nod, at, raw, 3) != 0) return MDB_FAILED;
    *id = U24(raw, 0);
    return MDB_DONE;
}

std::uint32_t get_blk_dr_offset(MDB_nod_wa_type const* nod, MDB_rte_node_block_type const* block) {
    NodHeader_t const h(nod);
    std::uint64_t position = 0, at = 0;
    std::uint32_t const width = block->blk_flags & 3u;
    if (h.Format2()) {
        if (!Block2Position(h, block->blk_id, &position)) return 0;
        at = position + Block2ValuesStart(h, block) + 2ull * block->val_cnt + width;
    } else {
        if (!Block1Position(h, block->blk_id, &position)) return 0;
        at = position + cBlock1Fixed + std::uint64_t{block->lnk_cnt} * h.LinkRecordSize() + 3ull * block->ext_cnt +
             width;
    }
    return at > 0xFFFFFFFFu ? 0 : static_cast<std::uint32_t>(at);
}

int mdb_rte_get_link_type_frmt2(MDB_nod_wa_type* nod, MDB_rte_node_block_type const* block, std::uint32_t k,
                                MDB_rte_link_type_frmt2_type* type) {
    *type = {};
    NodHeader_t const h(nod);
    std::uint32_t const size = h.LinkTypeSize();
    std::uint64_t position = 0;
    if (size == 0 || k >= block->type_cnt || !Block2Position(h, block->blk_id, &position)) return MDB_FAILED;
    auto const recordAt = [&](std::uint32_t record, std::uint32_t* value) {
        int status = 0;
        *value = ReadValue(nod, position + Block2TypesStart(block) + std::uint64_t{record} * size,
                           std::min<std::uint32_t>(size, 2), &status);
        return status;
    };
    std::uint32_t word = 0;
    if (recordAt(k, &word) != 0) return MDB_FAILED;
    std::uint32_t const first = word >> 8;
    if (first >= block->lnk_cnt) return MDB_FAILED;
    std::uint32_t end = block->lnk_cnt;
    if (k + 1 < block->type_cnt) {
        std::uint32_t next = 0;
        if (recordAt(k + 1, &next) != 0) return MDB_FAILED;
        end = next >> 8;
    }
    type->lnk_type = static_cast<std::int16_t>(word & 0x3Fu);
    type->first_lnk = static_cast<std::uint8_t>(first);
    type->end_lnk = static_cast<std::uint8_t>(end);
    return MDB_DONE;
}

int mdb_find_link_type_frmt2(MDB_nod_wa_type* nod, MDB_rte_node_block_type const* block, std::uint32_t index,
                             MDB_rte_link_type_frmt2_type* type) {
    type->lnk_type = -1;
    MDB_nod_caches_type& caches = nod->values.caches;
    if (caches.types_mark) {
        caches.types_mark = 0;
        caches.types.fill({-1, {-1, 0xFF, 0xFF}});
    }
    auto const blockId = static_cast<std::int32_t>(block->blk_id);
    for (std::size_t i = 0; i < caches.types.size(); ++i) {
        MDB_nod_link_type_entry const& e = caches.types[i];
        if (e.blk_id == -1) break;
        if (e.blk_id == blockId && e.type.first_lnk <= index && index < e.type.end_lnk) {
            *type = e.type;
            MoveToFront(std::span(caches.types), i, &caches.types_mark);
            return MDB_DONE;
        }
    }
    NodHeader_t const h(nod);
    std::uint32_t const size = h.LinkTypeSize();
    std::uint64_t position = 0;
    if (block->type_cnt == 0 || size == 0 || !Block2Position(h, block->blk_id, &position)) return MDB_FAILED;
    auto const word = [&](std::uint32_t record, int* status) {
        return ReadValue(nod, position + Block2TypesStart(block) + std::uint64_t{record} * size,
                         std::min<std::uint32_t>(size, 2), status);
    };
    std::uint32_t lo = 0, hi = block->type_cnt - 1u;
    int status = 0;
    while (lo + 1 < hi) {
        std::uint32_t const mid = (lo + hi) / 2;
        std::uint32_t const first = word(mid, &status) >> 8;
        if (status != MDB_DONE) return MDB_FAILED;
        (index < first ? hi : lo) = mid;
    }
    std::uint32_t const low = word(lo, &status);
    if (status != MDB_DONE) return MDB_FAILED;
    std::uint32_t const high = word(hi, &status);
    if (status != MDB_DONE) return MDB_FAILED;
    MDB_rte_link_type_frmt2_type found{static_cast<std::int16_t>(low & 0x3Fu), static_cast<std::uint8_t>(low >> 8),
                                       static_cast<std::uint8_t>(high >> 8)};
    if (index >= (high >> 8)) found = {static_cast<std::int16_t>(high & 0x3Fu), found.end_lnk, block->lnk_cnt};
    *type = found;
    PushFront(std::span(caches.types), MDB_nod_link_type_entry{blockId, found}, &caches.types_mark);
    return MDB_DONE;
}

namespace {

constexpr std::array<std::uint32_t, 4> cClassBits = {0, 3, 3, 4};  // By block flags bits 13-14.
constexpr std::uint32_t cLinkEntryWindow = 16;   // The bytes an entry is read from, from its first byte on.
constexpr std::uint32_t cLinkTableBytes = 2048;  // A table read whole; a wider one is read entry by entry.

// The fields of an entry that lie in one 64-bit word, taken from it in turn: for entries that cannot run out of bits.
struct WordBits_t {
    bool Get(std::uint32_t* value, std::uint32_t bits) {
        *value = static_cast<std::uint32_t>(word & ((std::uint64_t{1} << bits) - 1));
        word >>= bits;
        return true;
    }
    std::uint64_t word;
    static constexpr bool failed = false;
};

// The widths of the fields of a block's link entries, the same for all of them.
struct LinkLayout_t {
    LinkLayout_t(NodHeader_t const& h, MDB_rte_node_block_type const* block)
        : reference(8 + ((block->blk_flags >> 2) & 0x1Fu)),
          back((block->blk_flags >> 7) & 0xFu),
          coding((block->blk_flags >> 13) & 3u),
          rush(FlagBit(h.NetFlags(), 14) ? 6 : 0) {
        if (FlagBit(block->blk_flags, 11)) {
            value = 1;  // As many as V needs, 1 when V is 0 or 1.
            while ((std::uint32_t{block->val_cnt} >> value) != 0) ++value;
        }
        for (std::uint32_t maskBit = 0; maskBit < 3; ++maskBit) optional += FlagBit(block->opt_mask, maskBit);
        most = 12 + reference;
        mostFull = most + value + rush + cClassBits[coding] + optional;
    }
    std::uint32_t reference;  // B
    std::uint32_t back;       // R
    std::uint32_t coding;     // Of the class.
    std::uint32_t rush;
    std::uint32_t value = 0;  // 0 without value indices.
    std::uint32_t optional = 0;
    std::uint32_t most;      // The most bits an entry's offset and node take, with the reference whole.
    std::uint32_t mostFull;  // The same with the fields of the full entry.
};

// The link value of value index `valueIndex` (0: none, which leaves `*value`), from the block's values in memory
// or else from the file: 1 beyond V or when the read fails.
[[gnu::always_inline]] inline int LinkValue(MDB_nod_wa_type const* nod, NodHeader_t const& h,
                                            MDB_rte_node_block_type const* block, std::uint64_t position,
                                            std::uint32_t valueIndex, std::uint8_t const* values,
                                            std::uint16_t* value) {
    if (valueIndex == 0) return MDB_DONE;
    if (valueIndex > block->val_cnt) return MDB_FAILED;
    int status = 0;
    *value = values ? static_cast<std::uint16_t>(U16(values, 2 * (valueIndex - 1)))
                    : static_cast<std::uint16_t>(
                          ReadValue(nod, position + Block2ValuesStart(h, block) + 2ull * (valueIndex - 1), 2, &status));
    return status != MDB_DONE ? MDB_FAILED : MDB_DONE;
}

// The fields of a full link entry that lies whole in one word, as DecodeFields takes them from it, with the field
// positions worked out once per block: after the 12 bits of the head, an absolute offset of B bits or a relative one
// of B - R and its back-reference, so the fields behind lie at the same place in both.
struct LinkWord_t {
    explicit LinkWord_t(LinkLayout_t const& layout)
        : absolute(Mask(layout.reference)),
          relative(Mask(layout.reference - layout.back)),
          behind(12 + layout.reference),
          value(Mask(layout.value)),
          skip(layout.value + layout.rush),
          coding(layout.coding),
          optional(layout.optional) {}
    static std::uint64_t Mask(std::uint32_t bits) { return (std::uint64_t{1} << bits) - 1; }

    // 0, or 1 where DecodeFields refuses the entry.
    [[gnu::always_inline]] int Decode(MDB_nod_wa_type* nod, NodHeader_t const& h, MDB_rte_node_block_type const* block,
                                      std::uint64_t position, std::uint64_t word, std::uint8_t const* values,
                                      mdb_rte_link_info_frmt2_type* info) const {
        std::uint32_t const head = word & 0xFFFu;
        std::uint32_t attributes = (head & 0xFFu) | ((head >> 8) << 16);
        if (FlagBit(head, 8)) {
            std::uint64_t const sum = std::uint64_t{block->lnk_base} + ((word >> 12) & relative);
            if (sum > 0xFFFFFFFFu) return 1;
            info->lnk_ofs = static_cast<std::uint32_t>(sum);
        } else {
            info->lnk_ofs = static_cast<std::uint32_t>((word >> 12) & absolute);
        }
        std::uint64_t rest = word >> behind;
        auto const valueIndex = static_cast<std::uint32_t>(rest & value);
        rest >>= skip;
        std::uint32_t linkClass = 7;
        switch (coding) {
            case 1:
                linkClass = rest & 7u;
                rest >>= 3;
                break;
            case 2:
                linkClass = (rest & 7u) + 8;
                rest >>= 3;
                break;
            case 3:
                linkClass = rest & 15u;
                rest >>= 4;
                break;
            default: break;
        }
        attributes |= linkClass << 8;
        if (optional != 0) {
            for (std::uint32_t maskBit = 0; maskBit < 3; ++maskBit) {
                if (FlagBit(block->opt_mask, static_cast<int>(maskBit))) {
                    attributes |= static_cast<std::uint32_t>(rest & 1u) << (12 + maskBit);
                    rest >>= 1;
                }
            }
        }
        info->lnk_attr = attributes;
        info->lnk_val = 0;
        return LinkValue(nod, h, block, position, valueIndex, values, &info->lnk_val);
    }

    std::uint64_t absolute, relative;  // The offset's masks.
    std::uint32_t behind;              // Where the value index starts.
    std::uint64_t value;
    std::uint32_t skip;  // The value index and the rush-hour bits.
    std::uint32_t coding;
    std::uint32_t optional;
};

// The fields of a link entry from `bits`, the block at `position`.
template <class Bits>
[[gnu::always_inline]] inline int DecodeFields(MDB_nod_wa_type* nod, NodHeader_t const& h,
                                               MDB_rte_node_block_type const* block, LinkLayout_t const& layout,
                                               std::uint64_t position, Bits& bits, mdb_rte_link_info_frmt2_type* info,
                                               std::uint8_t full, std::uint8_t firstNode, std::uint8_t const* values) {
    std::uint32_t word = 0;
    if (!bits.Get(&word, 12)) return MDB_FAILED;
    info->lnk_attr = (word & 0xFFu) | ((word >> 8) << 16);
    bool const relative = FlagBit(word, 8);
    std::uint32_t const offsetBits = relative ? layout.reference - layout.back : layout.reference;
    std::uint32_t offset = 0;
    if (offsetBits >= 32 || !bits.Get(&offset, offsetBits)) return MDB_FAILED;
    if (relative) {
        std::uint64_t const sum = std::uint64_t{block->lnk_base} + offset;
        if (sum > 0xFFFFFFFFu) return MDB_FAILED;
        info->lnk_ofs = static_cast<std::uint32_t>(sum);
        if (full || firstNode) {
            std::uint32_t back = 0;
            if (!bits.Get(&back, layout.back)) return MDB_FAILED;
            if (firstNode) {
                std::uint64_t const blockPosition = std::uint64_t{block->blk_id} << h.BlockShift();
                if (back > blockPosition || h.NodeShift() >= 32) return MDB_FAILED;
                info->lnk_node = static_cast<std::uint32_t>((blockPosition - back) >> h.NodeShift());
            }
        }
    } else {
        info->lnk_ofs = offset;
    }
    if (!full) return MDB_DONE;
    std::uint32_t valueIndex = 0;
    if (layout.value != 0 && !bits.Get(&valueIndex, layout.value)) return MDB_FAILED;
    std::uint32_t ignored = 0;
    if (layout.rush != 0 && !bits.Get(&ignored, layout.rush)) return MDB_FAILED;
    std::uint32_t linkClass = 7;
    switch (layout.coding) {
        case 1: bits.Get(&linkClass, 3); break;
        case 2: linkClass = bits.Get(&linkClass, 3) ? linkClass + 8 : 0; break;
        case 3: bits.Get(&linkClass, 4); break;
        default: break;
    }
    info->lnk_attr |= linkClass << 8;
    if (layout.optional != 0) {
        for (std::uint32_t maskBit = 0; maskBit < 3; ++maskBit) {
            std::uint32_t optional = 0;
            if (FlagBit(block->opt_mask, static_cast<int>(maskBit)) && bits.Get(&optional, 1)) {
                info->lnk_attr |= optional << (12 + maskBit);
            }
        }
    }
    if (bits.failed) return MDB_FAILED;
    return LinkValue(nod, h, block, position, valueIndex, values, &info->lnk_val);
}

// The fields of a link entry from the bits of its window, the block at `position`. Most entries lie whole in the
// window's first word with room to spare: they are taken from that word.
[[gnu::always_inline]] inline int DecodeLink(MDB_nod_wa_type* nod, NodHeader_t const& h,
                                             MDB_rte_node_block_type const* block, LinkLayout_t const& layout,
                                             std::uint64_t position, MemoryBits_t& bits,
                                             mdb_rte_link_info_frmt2_type* info, std::uint8_t full,
                                             std::uint8_t firstNode, std::uint8_t const* values = nullptr) {
    std::uint32_t const most = full ? layout.mostFull : layout.most;
    std::uint64_t const skip = bits.bit % 8;
    if (layout.reference < 32 && !bits.failed && skip + most <= 64 && bits.bit + most <= bits.limit) {
        WordBits_t word;
        std::memcpy(&word.word, bits.bytes + bits.bit / 8, sizeof word.word);  // 8 readable bytes from there on
        word.word >>= skip;
        return DecodeFields(nod, h, block, layout, position, word, info, full, firstNode, values);
    }
    return DecodeFields(nod, h, block, layout, position, bits, info, full, firstNode, values);
}

}  // namespace

int mdb_get_link_info_frmt2(MDB_nod_wa_type* nod, MDB_rte_node_block_type const* block,
                            mdb_rte_link_info_frmt2_type* info, std::uint8_t full, std::uint8_t firstNode) {
    info->lnk_ofs = 0xFFFFFFFF;
    info->lnk_val = 0;
    info->blk_id = block->blk_id;
    NodHeader_t const h(nod);
    std::uint32_t const referenceBits = 8 + ((block->blk_flags >> 2) & 0x1Fu);
    std::uint32_t const backBits = (block->blk_flags >> 7) & 0xFu;
    std::uint64_t position = 0;
    if (info->lnk_ndx >= block->lnk_cnt || backBits >= referenceBits || !Block2Position(h, block->blk_id, &position)) {
        return MDB_FAILED;
    }
    std::uint64_t const bit = std::uint64_t{info->lnk_ndx} * block->lnk_bits;
    std::uint64_t const start = position + cBlock2Fixed + FlagBit(block->blk_flags, 11) + bit / 8;
    std::uint64_t const sectionEnd = std::uint64_t{h.Node2Offset()} + h.Node2Size();
    if (start >= sectionEnd) return MDB_FAILED;
    std::uint8_t raw[cLinkEntryWindow + 8] = {};  // 8 of room for the field loads
    auto const length = static_cast<std::uint32_t>(std::min<std::uint64_t>(cLinkEntryWindow, sectionEnd - start));
    if (ReadAt(nod, start, raw, length) != 0) return MDB_FAILED;
    MemoryBits_t bits(raw, length, static_cast<std::uint32_t>(bit % 8));
    return DecodeLink(nod, h, block, LinkLayout_t(h, block), position, bits, info, full, firstNode);
}

int mdb_get_links_frmt2(MDB_nod_wa_type* nod, MDB_rte_node_block_type const* block, std::uint32_t first,
                        mdb_rte_link_info_frmt2_type* out, std::uint32_t capacity, std::uint32_t* count) {
    *count = 0;
    NodHeader_t const h(nod);
    std::uint32_t const referenceBits = 8 + ((block->blk_flags >> 2) & 0x1Fu);
    std::uint32_t const backBits = (block->blk_flags >> 7) & 0xFu;
    std::uint64_t position = 0;
    if (first >= block->lnk_cnt || capacity == 0 || backBits >= referenceBits ||
        !Block2Position(h, block->blk_id, &position)) {
        return MDB_FAILED;
    }
    std::uint32_t const last = std::min<std::uint32_t>(block->lnk_cnt, first + capacity);
    std::uint64_t const table = position + cBlock2Fixed + FlagBit(block->blk_flags, 11);
    std::uint64_t const sectionEnd = std::uint64_t{h.Node2Offset()} + h.Node2Size();
    // From the first entry's window to the last one's: each entry is decoded from its own window, as alone.
    std::uint64_t const from = table + std::uint64_t{first} * block->lnk_bits / 8;
    std::uint64_t const to =
        std::min(sectionEnd, table + std::uint64_t{last - 1} * block->lnk_bits / 8 + cLinkEntryWindow);
    if (from >= to || to - from > cLinkTableBytes) return MDB_FAILED;
    // The link values too, when they can be read together; otherwise each link reads its own.
    std::array<std::uint8_t, 2 * 255> values;
    bool const valuesRead = block->val_cnt != 0 && ReadAt(nod, position + Block2ValuesStart(h, block), values.data(),
                                                          2u * block->val_cnt) == 0;
    // The entries are decoded in place in their page unless a link may still read its value from the file.
    auto const length = static_cast<std::uint32_t>(to - from);
    std::array<std::uint8_t, cLinkTableBytes + 8> raw;  // 8 of room for the field loads
    std::uint8_t const* entries = nullptr;
    if (valuesRead || block->val_cnt == 0) {
        entries = InPlace(nod, from, length, raw.data());
    } else if (ReadAt(nod, from, raw.data(), length) == 0) {
        std::fill_n(raw.begin() + length, 8, std::uint8_t{0});
        entries = raw.data();
    }
    if (!entries) return MDB_FAILED;
    LinkLayout_t const layout(h, block);
    std::uint8_t const* const valueBytes = valuesRead ? values.data() : nullptr;
    // Where every field of an entry lies in the first word of its window, and the window holds that word, the entry
    // is taken from the word straight away.
    bool const fits = layout.reference < 32 && layout.mostFull + 7 <= 64;
    LinkWord_t const fields(layout);
    std::uint32_t i = first;
    // Most tables end a word or more before the section: their entries need no test of the end on the way.
    if (fits && table + std::uint64_t{last - 1} * block->lnk_bits / 8 + sizeof(std::uint64_t) <= sectionEnd) {
        std::uint64_t const skipped = from - table;  // The bytes before the first entry's.
        std::uint32_t decoded = 0;
        // The header in a local of its own: the entries' stores could otherwise be its fields, read again each time.
        MDB_rte_node_block_type const header = *block;
        for (std::uint64_t bit = std::uint64_t{i} * header.lnk_bits; i < last; ++i, bit += header.lnk_bits) {
            mdb_rte_link_info_frmt2_type& info = out[i - first];
            info.blk_id = header.blk_id;
            info.lnk_node = 0;
            info.lnk_ndx = static_cast<std::uint8_t>(i);
            std::uint64_t word = 0;
            std::memcpy(&word, entries + (bit / 8 - skipped), sizeof word);
            if (fields.Decode(nod, h, &header, position, word >> (bit % 8), valueBytes, &info) != 0) break;
            ++decoded;
        }
        *count = decoded;
        return MDB_DONE;
    }
    for (; i < last; ++i) {
        std::uint64_t const bit = std::uint64_t{i} * block->lnk_bits;
        std::uint64_t const start = table + bit / 8;
        if (start >= sectionEnd) break;
        mdb_rte_link_info_frmt2_type& info = out[i - first];
        info.blk_id = block->blk_id;
        info.lnk_node = 0;
        info.lnk_ndx = static_cast<std::uint8_t>(i);
        int status = 0;
        if (fits && sectionEnd - start >= sizeof(std::uint64_t)) {
            std::uint64_t word = 0;
            std::memcpy(&word, entries + (start - from), sizeof word);
            status = fields.Decode(nod, h, block, position, word >> (bit % 8), valueBytes, &info);
        } else {
            info.lnk_ofs = 0xFFFFFFFF;
            info.lnk_attr = 0;
            info.lnk_val = 0;
            auto const window =
                static_cast<std::uint32_t>(std::min<std::uint64_t>(cLinkEntryWindow, sectionEnd - start));
            MemoryBits_t bits(entries + (start - from), window, static_cast<std::uint32_t>(bit % 8));
            status = DecodeLink(nod, h, block, layout, position, bits, &info, 1, 0, valueBytes);
        }
        if (status != MDB_DONE) break;
        ++*count;
    }
    return MDB_DONE;
}

int mdb_get_link_info_frmt1(MDB_nod_wa_type* nod, MDB_rte_node_block_type const* block, rte_link_info_type* info) {
    NodHeader_t const h(nod);
    std::uint64_t position = 0;
    if (info->lnk_ndx >= block->lnk_cnt || !Block1Position(h, block->blk_id, &position)) return MDB_FAILED;
    std::uint32_t const size = h.LinkRecordSize();
    std::uint8_t raw[5] = {};
    if (std::uint32_t const length = std::min<std::uint32_t>(size, 5);
        length != 0 && ReadAt(nod, position + cBlock1Fixed + std::uint64_t{info->lnk_ndx} * size, raw, length) != 0) {
        return MDB_FAILED;
    }
    mdb_unpack_link_info_frmt1(raw, block, info);
    return MDB_DONE;
}

void mdb_unpack_link_info_frmt1(std::uint8_t const* record, MDB_rte_node_block_type const* block,
                                rte_link_info_type* info) {
    std::uint32_t const packed = U24(record, 0);
    info->blk_id = block->blk_id;
    info->lnk_ofs = packed & 0x3FFFFFu;
    info->lnk_val = static_cast<std::uint16_t>(((packed >> 22) << 8) | record[4]);
    info->lnk_attr = static_cast<std::uint16_t>(record[3] | (7u << 8));
}

int mdb_find_link_by_offset_frmt2(MDB_nod_wa_type* nod, MDB_rte_node_block_type const* block, std::uint32_t offset,
                                  std::uint32_t* index) {
    *index = 0xFFFFFFFF;
    NodHeader_t const h(nod);
    std::uint32_t const referenceBits = 8 + ((block->blk_flags >> 2) & 0x1Fu);
    std::uint32_t const backBits = (block->blk_flags >> 7) & 0xFu;
    std::uint64_t position = 0;
    if (backBits >= referenceBits || !Block2Position(h, block->blk_id, &position)) return MDB_FAILED;
    std::uint64_t const tableBytes = (std::uint64_t{block->lnk_cnt} * block->lnk_bits + 7) / 8;
    std::array<std::uint8_t, 2048 + 8> table;  // For a table that no page holds whole, and 8 of room for the loads
    if (tableBytes > 2048) {
        // A table this wide is read entry by entry.
        for (std::uint32_t i = 0; i < block->lnk_cnt; ++i) {
            mdb_rte_link_info_frmt2_type info;
            info.lnk_ndx = static_cast<std::uint8_t>(i);
            if (int const status = mdb_get_link_info_frmt2(nod, block, &info, 0, 0)) return status;
            if (info.lnk_ofs == offset) {
                *index = i;
                return MDB_DONE;
            }
        }
        return MDB_DONE;
    }
    std::uint64_t const start = position + cBlock2Fixed + FlagBit(block->blk_flags, 11);
    // In place in its page where it lies there whole.
    std::uint8_t const* entries = table.data();
    if (tableBytes != 0 && !(entries = InPlace(nod, start, static_cast<std::uint32_t>(tableBytes), table.data())))
        return MDB_FAILED;
    for (std::uint32_t i = 0; i < block->lnk_cnt; ++i) {
        MemoryBits_t bits(entries, static_cast<std::uint32_t>(tableBytes), 0);
        bits.bit = std::uint64_t{i} * block->lnk_bits;
        std::uint32_t word = 0, value = 0;
        if (!bits.Get(&word, 12)) return MDB_FAILED;
        bool const relative = FlagBit(word, 8);
        std::uint32_t const width = relative ? referenceBits - backBits : referenceBits;
        if (width >= 32 || !bits.Get(&value, width)) return MDB_FAILED;
        std::uint64_t const linkOffset = relative ? std::uint64_t{block->lnk_base} + value : value;
        if (linkOffset == offset) {
            *index = i;
            return MDB_DONE;
        }
    }
    return MDB_DONE;
}
