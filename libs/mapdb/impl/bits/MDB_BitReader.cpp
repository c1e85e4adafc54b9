// The bit readers: refills of the 64-bit register from a file's window or a block of memory, forwards and backwards,
// and the reads of fields, bytes and variable sizes.
#include "bits/MDB_BitReader.h"

#include <algorithm>
#include <cstring>

#include "bits/MDB_Status.h"

namespace {

// Shifting a 64-bit value by 64 is undefined, so the full width has its own case.
std::uint64_t Mask(std::uint32_t bits) {
    return bits >= 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << bits) - 1;
}

// Needs 8 readable bytes at `bytes`; memcpy allows any alignment.
std::uint64_t LoadLittle64(std::uint8_t const* bytes) {
    std::uint64_t value = 0;
    std::memcpy(&value, bytes, sizeof value);  // The hosts we build for are little-endian.
    return value;
}

// The stream position of the window's next byte: forward the next to read, backward the one after it.
std::uint64_t NextPosition(mdb_fbitbuf_tag_type const* reader) {
    return reader->base + static_cast<std::uint64_t>(reader->next - reader->begin);
}

// The callback returns 0 on success and must then leave at least one unread byte, because the fill
// loops read one right away. Without a callback the stream ends with its window.
bool Rebuffer(mdb_fbitbuf_tag_type* reader) {
    return reader->rebuf && reader->rebuf(reader, reader->context) == 0;
}

// Tops the register up to at least `need` bits (at most 57), taking whole words where the window has them.
bool FillForward(mdb_fbitbuf_tag_type* reader, std::uint32_t need) {
    // On failure the bytes loaded so far stay in the register, so a shorter read can still
    // succeed. A byte is added only below 57 bits, which keeps the count within 64.
    while (reader->count < need) {
        if (reader->next == reader->end && !Rebuffer(reader)) return false;
        if (reader->end - reader->next >= 8) {
            mdb_fbitbuf_top_up(reader);
        } else {
            reader->bits |= std::uint64_t{*reader->next++} << reader->count;
            reader->count += 8;
        }
    }
    return true;
}

// The mirror of FillForward: unread bits sit at the top of the register and everything below them
// is 0. `need` is again at most 57, so there is room for at least one byte.
bool FillBackward(mdb_fbitbuf_tag_type* reader, std::uint32_t need) {
    while (reader->count < need) {
        if (reader->next == reader->begin && !Rebuffer(reader)) return false;
        // Only whole bytes that fit are taken. With 20 bits held there is room for 5 bytes: the
        // load is cut to its top 40 bits, shifted up by 4 to sit right under the held ones, and
        // the count becomes 60.
        std::uint32_t const room = (64 - reader->count) / 8;
        if (reader->next - reader->begin >= 8) {
            // Read backwards, the byte just before `next` comes first: the top byte of a little-endian load.
            std::uint64_t const chunk = LoadLittle64(reader->next - 8) >> (64 - 8 * room);
            reader->bits |= chunk << (64 - reader->count - 8 * room);
            reader->next -= room;
            reader->count += 8 * room;
        } else {
            // The byte goes directly below the held bits: with 8 held it is shifted by 48, into
            // bits 48 to 55.
            reader->bits |= std::uint64_t{*--reader->next} << (56 - reader->count);
            reader->count += 8;
        }
    }
    return true;
}

// The direction must be set before the first refill, because the callback chooses the window by
// it.
void Start(fil::FilePtr_t const& file, std::uint32_t position, mdb_fbitbuf_rebuf_type rebuf, void* context,
           bool backward, mdb_fbitbuf_tag_type* reader) {
    mdb_fbitbuf_init_on(file, position, nullptr, 0, rebuf, context, reader);  // The first refill brings the window.
    reader->backward = backward;
}

// Drops the bits that are left of a started byte.
void AlignForward(mdb_fbitbuf_tag_type* reader) {
    // The register is filled by whole bytes, so the remainder by 8 is what is left of the started
    // byte. With 13 bits held, 5 are dropped and one full byte stays.
    std::uint32_t const loose = reader->count % 8;
    reader->bits >>= loose;
    reader->count -= loose;
}

void AlignBackward(mdb_fbitbuf_tag_type* reader) {
    std::uint32_t const loose = reader->count % 8;
    reader->bits <<= loose;
    reader->count -= loose;
}

}  // namespace

// Serves the whole rest of the block in one window, so the next refill fails as the end of the
// data. For a block of 10 bytes and position 4, forward gives bytes 4 to 9 with base 4; backward
// gives bytes 0 to 3 with base 0 and byte 3 first. The position has to be computed before the
// window changes.
int mdb_fbitbuf_in_mem_rebuf(mdb_fbitbuf_tag_type* reader, void* context) {
    auto const* block = static_cast<mdb_fbitbuf_mem_type const*>(context);
    std::uint64_t const position = NextPosition(reader);
    if (block == nullptr || block->data == nullptr) return MDB_FAILED;
    if (reader->backward) {
        if (position == 0 || position > block->size || reader->begin == block->data) return MDB_FAILED;
        reader->begin = block->data;
        reader->end = reader->next = block->data + position;
        reader->base = 0;
    } else {
        if (position >= block->size) return MDB_FAILED;
        reader->begin = reader->next = block->data + position;
        reader->end = block->data + block->size;
        reader->base = position;
    }
    return MDB_DONE;
}

// `skip` is in bits: 19 moves the start by 2 bytes and then reads 3 bits away. The window is
// fetched here, so a bad position fails at once and not at the first read.
int mdb_fbitbuf_init_custom(fil::FilePtr_t const& file, std::uint32_t position, std::uint32_t skip,
                            mdb_fbitbuf_rebuf_type rebuf, void* context, mdb_fbitbuf_tag_type* reader) {
    Start(file, position + skip / 8, rebuf, context, false, reader);
    if (!Rebuffer(reader)) return 1;
    std::uint32_t ignored = 0;
    return skip % 8 == 0 ? 0 : mdb_fbitbuf_fetch(reader, &ignored, skip % 8);
}

int mdb_fbitbuf_rev_init_custom(fil::FilePtr_t const& file, std::uint32_t position, mdb_fbitbuf_rebuf_type rebuf,
                                void* context, mdb_fbitbuf_tag_type* reader) {
    Start(file, position, rebuf, context, true, reader);
    return Rebuffer(reader) ? MDB_DONE : MDB_FAILED;
}

// Takes the lowest bits of the register first. On failure `value` is not written and no bits are
// consumed.
int mdb_fbitbuf_fetch_refill(mdb_fbitbuf_tag_type* reader, std::uint32_t* value, std::uint32_t bits) {
    if (bits < 1 || bits > 32 || !FillForward(reader, bits)) return MDB_FAILED;
    *value = static_cast<std::uint32_t>(reader->bits & Mask(bits));
    reader->bits >>= bits;
    reader->count -= bits;
    return MDB_DONE;
}

// Reads forward through the bytes, but within each byte from the highest bit down, and puts
// earlier bits higher in the result. From the byte 10110100 a read of 3 gives 101, and a following
// read of 4 gives 1010.
int mdb_fbitbuf_fetch_rev(mdb_fbitbuf_tag_type* reader, std::uint32_t* value, std::uint32_t bits) {
    if (bits < 1 || bits > 32 || !FillForward(reader, bits)) return MDB_FAILED;
    // The low `left` bits of the register are what remains of the started byte; its highest one comes next.
    std::uint64_t result = 0;
    for (std::uint32_t need = bits; need > 0;) {
        std::uint32_t const left = reader->count % 8 == 0 ? 8 : reader->count % 8;
        std::uint32_t const take = std::min(need, left);
        result = (result << take) | ((reader->bits >> (left - take)) & Mask(take));
        // The taken bits come from the middle of the register, so the unread lower bits of the
        // byte are kept and the later bytes move down to meet them. This way count % 8 still tells
        // how much of the byte is left.
        std::uint64_t const kept = reader->bits & Mask(left - take);
        reader->bits = ((reader->bits >> left) << (left - take)) | kept;
        reader->count -= take;
        need -= take;
    }
    *value = static_cast<std::uint32_t>(result);
    return MDB_DONE;
}

int mdb_fbitbuf_fetch_bytes(mdb_fbitbuf_tag_type* reader, std::uint8_t* destination, std::uint32_t count) {
    AlignForward(reader);
    // The register's bytes precede those at `next`, so they go out first. After the alignment the
    // register is empty when this loop runs out, and the rest can be copied straight from the
    // window.
    for (; count > 0 && reader->count >= 8; --count) {
        *destination++ = static_cast<std::uint8_t>(reader->bits);
        reader->bits >>= 8;
        reader->count -= 8;
    }
    while (count > 0) {
        if (reader->next == reader->end && !Rebuffer(reader)) return MDB_FAILED;
        std::uint32_t const part =
            std::min<std::uint32_t>(count, static_cast<std::uint32_t>(reader->end - reader->next));
        std::memcpy(destination, reader->next, part);
        destination += part;
        reader->next += part;
        count -= part;
    }
    return MDB_DONE;
}

int mdb_fbitbuf_get_var_sz(mdb_fbitbuf_tag_type* reader, std::uint32_t* value) {
    *value = 0;
    std::uint32_t first = 0;
    if (mdb_fbitbuf_fetch(reader, &first, 8) != 0) return MDB_FAILED;
    // The low bits of the first byte give the length: 1 means no further byte, 10 one, 100 two and
    // 000 three, for 7, 14, 21 or 29 bits of value. The first byte holds the lowest bits: 6
    // followed by 1 gives 1 + 1 · 64 = 65.
    std::uint32_t const more = (first & 1) ? 0 : (first & 2) ? 1 : (first & 4) ? 2 : 3;
    std::uint32_t const payloadShift = more == 0 ? 1 : more == 1 ? 2 : 3;
    std::uint32_t rest = 0;
    if (more > 0 && mdb_fbitbuf_fetch(reader, &rest, 8 * more) != 0) return MDB_FAILED;
    *value = (first >> payloadShift) + (rest << (8 - payloadShift));
    return MDB_DONE;
}

// The byte nearest to the reading position becomes the highest, so a little-endian field reads
// correctly from its end: bytes 34 12 (hex) give 0x1234. The minimum of 1 bit also rules out a
// shift by 64.
int mdb_fbitbuf_rev_fetch(mdb_fbitbuf_tag_type* reader, std::uint32_t* value, std::uint32_t bits) {
    if (bits < 1 || bits > 32 || !FillBackward(reader, bits)) return MDB_FAILED;
    *value = static_cast<std::uint32_t>(reader->bits >> (64 - bits));
    reader->bits <<= bits;
    reader->count -= bits;
    return MDB_DONE;
}

int mdb_fbitbuf_rev_get_bytes(mdb_fbitbuf_tag_type* reader, std::uint8_t* destination, std::uint32_t count) {
    AlignBackward(reader);
    // The destination is filled from its end, so the bytes land in stream order although they are
    // read backwards.
    for (; count > 0 && reader->count >= 8; --count) {
        destination[count - 1] = static_cast<std::uint8_t>(reader->bits >> 56);
        reader->bits <<= 8;
        reader->count -= 8;
    }
    while (count > 0) {
        if (reader->next == reader->begin && !Rebuffer(reader)) return MDB_FAILED;
        std::uint32_t const part =
            std::min<std::uint32_t>(count, static_cast<std::uint32_t>(reader->next - reader->begin));
        reader->next -= part;
        count -= part;
        std::memcpy(destination + count, reader->next, part);
    }
    return MDB_DONE;
}

// Uses the length marks of the forward form, but here the first byte read holds the highest bits
// and each further byte is appended below. Reading 6 and then 1 gives 1 · 256 + 1 = 257.
int mdb_fbitbuf_rev_get_var_sz(mdb_fbitbuf_tag_type* reader, std::uint32_t* value) {
    *value = 0;
    std::uint32_t first = 0;
    if (mdb_fbitbuf_rev_fetch(reader, &first, 8) != MDB_DONE) return MDB_FAILED;
    std::uint32_t const more = (first & 1) ? 0 : (first & 2) ? 1 : (first & 4) ? 2 : 3;
    std::uint32_t result = first >> (more == 0 ? 1 : more == 1 ? 2 : 3);
    for (std::uint32_t i = 0; i < more; ++i) {
        std::uint32_t byte = 0;
        if (mdb_fbitbuf_rev_fetch(reader, &byte, 8) != MDB_DONE) return MDB_FAILED;
        result = (result << 8) | byte;
    }
    *value = result;
    return MDB_DONE;
}

// Reads a small length together with spare bits that would otherwise be unused; `spareBits` tells
// how many there are. The three forms take 1, 2 or 3 bytes and hold lengths up to 31, 255 and
// 4095.
int mdb_fbitbuf_rev_get_sm_var_sz(mdb_fbitbuf_tag_type* reader, std::uint32_t* length, std::uint32_t* spare,
                                  std::uint8_t* spareBits) {
    std::uint32_t first = 0;
    if (mdb_fbitbuf_rev_fetch(reader, &first, 8) != MDB_DONE) return MDB_FAILED;
    // Example: 0x2A has its lowest bit 0, so the length is 5 and the spare value 1.
    if ((first & 1) == 0) {
        *length = first >> 3;
        *spare = (first >> 1) & 3;
        *spareBits = 2;
    } else if ((first & 3) == 1) {
        std::uint32_t next = 0;
        if (mdb_fbitbuf_rev_fetch(reader, &next, 8) != MDB_DONE) return MDB_FAILED;
        *length = next;
        *spare = first >> 2;
        *spareBits = 6;
    } else {
        // The spare value is split: 6 bits from the first byte and 4 higher ones from the word. A
        // first byte of 7 and the word 0x1232 give length 0x123 and spare 1 + 2 · 64 = 129.
        std::uint32_t word = 0;
        if (mdb_fbitbuf_rev_fetch(reader, &word, 16) != MDB_DONE) return MDB_FAILED;
        *length = (word >> 4) & 0xFFF;
        *spare = (first >> 2) + (word & 15) * 64;
        *spareBits = 10;
    }
    return MDB_DONE;
}

// The register holds bytes already taken from the window but not yet read, so they are counted
// back against the direction of reading. A started byte counts as read: forward, with the window
// at 20 and 13 bits held, the position is 19, the same as after an alignment.
std::uint64_t mdb_fbitbuf_position(mdb_fbitbuf_tag_type const* reader) {
    return reader->backward ? NextPosition(reader) + reader->count / 8 : NextPosition(reader) - reader->count / 8;
}

void mdb_fbitbuf_align(mdb_fbitbuf_tag_type* reader) {
    // The rest of the started byte lies at the bottom of the register when reading forward and at
    // the top when reading backward.
    if (reader->backward) {
        AlignBackward(reader);
    } else {
        AlignForward(reader);
    }
}
