// The bit and byte readers over files, through the file hooks.
#include <algorithm>
#include <cstring>

#include "MPB_FileHooks.h"
#include "bits/MDB_BitReader.h"
#include "bits/MDB_Status.h"

namespace {

constexpr std::uint32_t cBlock = 512;
constexpr std::uint32_t cShort = 64;

// The file's block at the reader's position, copied: forward at most `limit` bytes of it.
int Refill(mdb_fbitbuf_tag_type* reader, std::uint32_t limit) {
    // `base` is the file offset of `begin`, so this is the offset the reader has reached. Both
    // branches below set the fields so that the sum stays the same across a refill.
    std::uint64_t const position = reader->base + static_cast<std::uint64_t>(reader->next - reader->begin);
    if (position > 0xFFFFFFFFu) return MDB_FAILED;
    if (reader->backward) {
        if (position == 0) return MDB_FAILED;
        // The block holding the byte before the position: 1024 gives start 512 with 512 bytes
        // wanted, 1025 gives start 1024 with one.
        std::uint64_t const start = (position - 1) / cBlock * cBlock;
        if (mdb_fseek(reader->file, static_cast<std::int64_t>(start), 0) < 0) return MDB_FAILED;
        void const* bytes = nullptr;
        std::uint32_t const available = mdb_get_fbuf(reader->file, &bytes, nullptr);
        std::uint64_t const wanted = position - start;
        if (available < wanted || bytes == nullptr) return MDB_FAILED;
        std::memcpy(reader->window.data(), bytes, static_cast<std::size_t>(wanted));
        reader->begin = reader->window.data();
        // A backward reader starts at the window's end and works down, so the next refill's
        // position is the block's start.
        reader->next = reader->end = reader->window.data() + wanted;
        reader->base = start;
        return MDB_DONE;
    }
    if (mdb_fseek(reader->file, static_cast<std::int64_t>(position), 0) < 0) return MDB_FAILED;
    void const* bytes = nullptr;
    // Takes what the file's buffer offers, up to the limit. A short piece is no failure, only an
    // empty one is.
    std::uint32_t const available = std::min(mdb_get_fbuf(reader->file, &bytes, nullptr), limit);
    if (available == 0 || bytes == nullptr) return MDB_FAILED;
    std::memcpy(reader->window.data(), bytes, available);
    reader->begin = reader->next = reader->window.data();
    reader->end = reader->window.data() + available;
    reader->base = position;
    return MDB_DONE;
}

}  // namespace

int mdb_fbitbuf_file_rebuf(mdb_fbitbuf_tag_type* reader, void*) {
    return Refill(reader, cBlock);
}

// For short reads: copies at most 64 bytes per refill instead of a whole block.
int mdb_fbitbuf_file_rebuf_short(mdb_fbitbuf_tag_type* reader, void*) {
    return Refill(reader, cShort);
}

int mdb_fbitbuf_file_rebuf_at_most(mdb_fbitbuf_tag_type* reader, std::uint32_t limit) {
    return Refill(reader, std::min(limit, cBlock));
}

int mdb_fbitbuf_init(fil::FilePtr_t const& file, std::uint32_t position, std::uint32_t bitOffset,
                     mdb_fbitbuf_tag_type* reader) {
    return mdb_fbitbuf_init_custom(file, position, bitOffset, mdb_fbitbuf_file_rebuf, nullptr, reader);
}

int mdb_fbitbuf_rev_init(fil::FilePtr_t const& file, std::uint32_t position, mdb_fbitbuf_tag_type* reader) {
    return mdb_fbitbuf_rev_init_custom(file, position, mdb_fbitbuf_file_rebuf, nullptr, reader);
}

// Reads a number of one to four bytes whose length is told by the lowest set bit among the first
// byte's low three. On failure the position does not move and the value is 0.
int mdb_get_var_fld_size(fil::FilePtr_t const& file, std::uint32_t* position, std::uint32_t* value) {
    *value = 0;
    std::uint8_t bytes[4] = {};
    if (mdb_fread(file, *position, bytes, 1, nullptr) != 0) return MDB_FAILED;
    std::uint32_t const first = bytes[0];
    std::uint32_t const more = (first & 1) ? 0 : (first & 2) ? 1 : (first & 4) ? 2 : 3;
    if (more > 0 && mdb_fread(file, std::int64_t{*position} + 1, bytes + 1, more, nullptr) != 0) return MDB_FAILED;
    // The length bits are dropped and later bytes go above what is left of the first. Bytes 6 and
    // 3: bit 1 is the lowest set, so one more byte follows; 6 >> 2 = 1, plus 3 << 6 = 192, makes
    // 193.
    std::uint32_t const shift = more == 0 ? 1 : more == 1 ? 2 : 3;
    std::uint32_t const rest = bytes[1] | (std::uint32_t{bytes[2]} << 8) | (std::uint32_t{bytes[3]} << 16);
    *value = (first >> shift) + (rest << (8 - shift));
    *position += 1 + more;
    return MDB_DONE;
}

// The reader keeps the caller's store without copying it, so the store must outlive the reader.
// The offset is not checked here; a fetch at or past the end fails.
int mdb_fbuf_init(mdb_fbuf_type* reader, fil::FilePtr_t const& file, std::uint32_t offset, std::uint8_t* store,
                  std::uint32_t storeSize) {
    *reader = {};
    if (!MDB_fopen_chk(file) || store == nullptr || storeSize == 0) return MDB_FAILED;
    // Seeking to the end yields the file's size, which later bounds the reading ahead.
    std::int64_t const size = mdb_fseek(file, 0, 2);
    if (size < 0) return MDB_FAILED;
    reader->file = file;
    reader->store = store;
    reader->storeSize = storeSize;
    reader->position = offset;
    reader->fileSize = static_cast<std::uint32_t>(size);
    return MDB_DONE;
}

// Copies `count` bytes from the store, refilling it as often as needed, so a request may be larger
// than the store. A failure part way leaves the position after the bytes already copied.
int mdb_fbuf_fetch(mdb_fbuf_type* reader, void* destination, std::uint32_t count, mdb_ltoh_type const* convert) {
    auto* out = static_cast<std::uint8_t*>(destination);
    for (std::uint32_t left = count; left > 0;) {
        if (reader->position < reader->stored || reader->position >= reader->stored + reader->filled) {
            // Read ahead, but never past the end of the file.
            if (reader->position >= reader->fileSize) return MDB_FAILED;
            // With a store of 256, a file of 1000 and position 900, only 100 bytes are asked for.
            std::uint32_t const length = std::min(reader->storeSize, reader->fileSize - reader->position);
            if (mdb_fread(reader->file, reader->position, reader->store, length, nullptr) != 0) {
                // The store's old content can no longer be relied on, so it counts as empty and
                // the next fetch reads again.
                reader->filled = 0;
                return MDB_FAILED;
            }
            reader->stored = reader->position;
            reader->filled = length;
        }
        std::uint32_t const offset = reader->position - reader->stored;
        std::uint32_t const part = std::min(left, reader->filled - offset);
        std::memcpy(out, reader->store + offset, part);
        out += part;
        left -= part;
        reader->position += part;
    }
    // Conversion works in place on the whole destination, hence only after the last byte has
    // arrived.
    if (convert && convert->function) convert->function(destination, convert->argument);
    return MDB_DONE;
}

// Touches no data: the next fetch still uses the store if the new position falls inside it.
void mdb_fbuf_seek(mdb_fbuf_type* reader, std::uint32_t position) {
    reader->position = position;
}

std::uint32_t mdb_fbuf_tell(mdb_fbuf_type const* reader) {
    return reader->position;
}
