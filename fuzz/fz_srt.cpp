// A sort file: its directories, every table opened by index and by sort id, and the collation operations over a
// set of texts. Input: byte 0 the length N of a block of texts (NUL-separated), then those N bytes, then the sort
// file. FZ_SRT_SEEDS=DIR writes seeds there.
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "MPB_FileHooks.h"
#include "Test_MapsDatabase.h"
#include "Test_Srt.h"
#include "core/MDB_Collation.h"

namespace {

using test::Bytes_t;

// Splits each input into extra texts and a sort file held in memory, then opens that file's tables
// in several ways through one work area. Each table that opens goes to Exercise, which runs the
// character and comparison calls over the texts below plus those of the input. Most results are
// dropped; a few are checked against rules that hold for any table, and a broken one ends the
// process through Fail. The fixed texts include empty, single-byte, double-byte and UTF-8 ones,
// some cut in the middle of a character.
std::vector<std::string> const cTexts = {"",
                                         "a",
                                         "abc",
                                         "ABC",
                                         "Ch\xDF-x",
                                         "\xE9t\xE9",
                                         "chd",
                                         "ss",
                                         "-",
                                         "\x81\x40\x82\xA0",
                                         "\x81",
                                         "\x81\x41\x81\x42",
                                         "\xC3\xA9\xE4\xB8\xAD\xF0\x9F\x98\x80",
                                         "\xE4\xB8",
                                         "\xF0\x9F",
                                         "\xFF\xFE\xC0\x80",
                                         "zz\x81"};

// Only the sizes of the texts are printed, because their bytes may be unprintable; x and y mean
// something different for each check. The trap ends the process, so the fuzzer keeps the input as
// a crash.
void Fail(char const* what, std::string const& a, std::string const& b, int x, int y) {
    std::fprintf(stderr, "FINDING: %s (texts of %zu and %zu bytes, %d, %d)\n", what, a.size(), b.size(), x, y);
    __builtin_trap();
}

// A text in a buffer of its own size, so that a read past its terminator is seen.
std::unique_ptr<char[]> Copy(std::string const& text) {
    auto buffer = std::make_unique<char[]>(text.size() + 1);
    std::memcpy(buffer.get(), text.c_str(), text.size() + 1);
    return buffer;
}

void Exercise(MDB_srt_wa_type const* wa, std::vector<std::string> const& texts) {
    // Steps of 17 take 16 values from 0 to 255, both ends included.
    for (unsigned r = 0; r < 256; r += 17) {
        mdb_srt_ndx_tbl_entry_type entry;
        (void)mdb_chr_get_ndx_info(wa, &entry, static_cast<std::uint8_t>(r));
    }
    // None of these points fits in one byte: 0x100 is the first that does not, 0xFFFF is the last
    // of the basic plane and 0x10FFFF the last of Unicode.
    for (std::uint32_t point : {0x100u, 0x4E2Du, 0xFFFFu, 0x1F600u, 0x10FFFFu}) {
        mdb_srt_ndx_tbl_entry_type entry;
        std::uint8_t implicit = 0;
        (void)mdb_chr_get_ext_ndx_info(wa, &entry, point, &implicit);
    }
    for (unsigned c = 0; c < 256; c += 7) (void)MDB_chr_get_base_char(wa, static_cast<std::uint8_t>(c));
    for (std::string const& a : texts) {
        auto const first = Copy(a);
        std::uint32_t elements = 0;
        (void)mdb_chr_strlen(wa, first.get(), &elements);
        (void)mdb_chr_strlen_stepped(wa, first.get(), &elements);
        (void)MDB_chr_coll_elem_cnt(wa, first.get());
        // Skips, previous characters and base strings stay within the text and the buffer.
        char const* const skipped = mdb_skip_chars(wa, first.get(), 2);
        // The terminator is a valid place to stop, hence > and not >=. For "a", skipping 2
        // characters may give offset 0 or 1; for the empty text only offset 0.
        if (skipped < first.get() || skipped > first.get() + a.size()) Fail("skip leaves the text", a, a, 0, 0);
        (void)mdb_chr_strbytes(wa, first.get(), 2);
        std::uint32_t point = 0;
        std::uint8_t length = 0;
        (void)mdb_chr_get_unicode_val(wa, first.get(), &point, &length);
        char base[8];
        std::uint32_t const baseLength = MDB_chr_get_base_str(wa, first.get(), base, sizeof base);
        // With 8 bytes of room the length may be at most 7, with the terminator right behind it.
        // The length is tested first, so base is not indexed past its end.
        if (baseLength >= sizeof base || base[baseLength] != 0) Fail("base string not cut", a, a, int(baseLength), 0);
        char const* end = first.get() + a.size();
        // Walks back from the terminator until null is returned. Each step has to land strictly
        // before the last one, so "abc" in single bytes goes 3, 2, 1, 0; a step that stood still
        // would be reported. Input texts can have 255 bytes, so the cap of 64 steps may end the
        // walk early.
        for (int steps = 0; end != nullptr && steps < 64; ++steps) {
            char const* const previous = mdb_move_prev_char(wa, end, first.get());
            if (previous != nullptr && (previous < first.get() || previous >= end)) {
                Fail("previous character outside the text", a, a, int(end - first.get()), 0);
            }
            end = previous;
        }
        {
            // Each move gets a fresh copy, so that nothing it writes reaches first, which the
            // comparisons below still need.
            auto moved = Copy(a);
            mdb_move_chrs(wa, moved.get(), 0, 1, 3, wa->values.code_page);
            auto other = Copy(a);
            mdb_move_chrs(wa, other.get(), 1, 2, 0x7FFFFFFF, 65001);
        }
        mdb_srt_strcmp_ws_type state;
        state.table = wa;
        auto const second = Copy(a);
        state.strings[0] = first.get();
        state.strings[1] = second.get();
        (void)get_japan_char_weights(&state, 0);
        // Pairs: each text with its neighbour at every strength, and with one more at the middle one.
        std::size_t const i = static_cast<std::size_t>(&a - texts.data());
        // With 18 texts, text 3 is paired with texts 4 and 17. There are at least 18, since even
        // an empty block adds one, so texts[j] exists and the neighbour is a different entry.
        for (std::size_t j : {(i + 1) % texts.size(), (i * 5 + 2) % texts.size()}) {
            auto const other = Copy(texts[j]);
            for (std::uint8_t strength = 0; strength < 6; ++strength) {
                // The neighbour is compared at strengths 0 to 5, the other text at 2 alone, which
                // limits the work for each table.
                if (j != (i + 1) % texts.size() && strength != 2) continue;
                // Whole texts compare antisymmetrically, and a text equals itself.
                int const forward = mdb_chr_strncmp_lvls(wa, first.get(), other.get(), 0xFFFFFFFF, strength);
                int const backward = mdb_chr_strncmp_lvls(wa, other.get(), first.get(), 0xFFFFFFFF, strength);
                // The size of the result counts as well as its sign: 2 one way and -1 the other is
                // a finding.
                if (forward != -backward) Fail("compare not antisymmetric", a, texts[j], forward, backward);
                int const self = mdb_chr_strncmp_lvls(wa, first.get(), second.get(), 0xFFFFFFFF, strength);
                if (self != 0) Fail("text unequal to itself", a, a, self, strength);
            }
            (void)mdb_chr_strncmp_lvls(wa, first.get(), other.get(), 2, 2);
            std::uint32_t position = 0, found = 0;
            (void)mdb_chr_strstr(wa, first.get(), other.get(), &position, &found);
            (void)mdb_chr_strncmp_cp(wa, first.get(), wa->values.code_page, other.get(), wa->values.code_page, 3, 0);
        }
    }
}

// Each seed file takes two lists of tables; the first file leaves the second list empty. The
// tables start from the western one and vary mode, code page, layout and levels, so that mutation
// starts from several kinds of table. mode2 is a copy of mode1 and so keeps its code page 936.
std::vector<Bytes_t> Seeds() {
    test::SrtTable_t western = test::WesternTable();
    western.sortId = 7;
    western.secondSortId = 2;
    test::SrtTable_t mode1 = test::WesternTable();
    mode1.mode = 1, mode1.codePage = 936, mode1.sortId = 1;
    test::SrtTable_t mode2 = mode1;
    mode2.mode = 2, mode2.sortId = 2;
    mode2.characters[0x81] = {{}, false, 0};
    test::SrtTable_t secondary;
    secondary.sortId = 99;
    // The first weight puts 0x41 after 0x42, against their byte order.
    secondary.characters[0x41] = {{{200, 1, 1, 0, 0}}};
    secondary.characters[0x42] = {{{100, 1, 1, 0, 0}}};
    test::SrtTable_t mode3 = test::WesternTable();
    mode3.mode = 3, mode3.sortId = 3, mode3.codePage = 65001, mode3.firstPage = 1, mode3.lastPage = 4;
    test::SrtTable_t wide = test::WesternTable();
    wide.primary16 = true, wide.lower8 = true, wide.levels = 5, wide.sortId = 4, wide.backward = 0x6;
    test::SrtTable_t fixed = test::WesternTable();
    fixed.fixedLayout = true, fixed.sortId = 5;
    return {test::SrtFile_t{{western}, {}}.Bytes(), test::SrtFile_t{{mode1, mode2, mode3}, {secondary}}.Bytes(),
            test::SrtFile_t{{wide, fixed}, {western}}.Bytes()};
}

}  // namespace

// libFuzzer calls this once, before the first input. Seeds are written only if the variable is
// set, and its directory has to exist already.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    if (char const* dir = std::getenv("FZ_SRT_SEEDS")) {
        int k = 0;
        for (Bytes_t const& file : Seeds()) {
            // The explicit length 5 keeps the NUL inside the string. The input then begins with
            // byte 5, and the block splits into "ab" and the two bytes 81 40.
            std::string const texts("ab\0\x81\x40", 5);
            Bytes_t input{static_cast<std::uint8_t>(texts.size())};
            input.insert(input.end(), texts.begin(), texts.end());
            input.insert(input.end(), file.begin(), file.end());
            std::ofstream(std::string(dir) + "/seed" + std::to_string(k++), std::ios::binary)
                .write(reinterpret_cast<char const*>(input.data()), static_cast<std::streamsize>(input.size()));
        }
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size) {
    if (size < 1) return 0;
    std::size_t const n = data[0];
    // The block must be present in full; the sort file after it may be empty.
    if (size < 1 + n) return 0;
    std::vector<std::string> texts = cTexts;
    std::string block(reinterpret_cast<char const*>(data + 1), n);
    // Takes at most six texts from the block. As start may equal the block's size, an empty block
    // gives one empty text, and "a" followed by a NUL gives "a" and an empty text. Without a
    // further NUL, find returns npos and min cuts it to the end.
    for (std::size_t start = 0; start <= block.size() && texts.size() < cTexts.size() + 6;) {
        std::size_t const stop = std::min(block.find('\0', start), block.size());
        texts.push_back(block.substr(start, stop - start));
        start = stop + 1;
    }
    test::MemoryMapsDatabase_t database;
    database.Add(L"SORT.SRT", Bytes_t(data + 1 + n, data + size));
    MDB_user_hndl_type handle;
    handle.database = database;
    MDB_srt_wa_type wa;
    MDB_init_srt_work_area(&wa);
    if (mdb_fopen(handle, &wa.file, "SORT.SRT") != 0) return 0;
    std::array<std::uint16_t, 2> pairs[16];
    std::uint32_t count = 0;
    int const listed = mdb_get_srt_file_info(wa.file, pairs, 16, &count);
    for (int directory = 0; directory < 2; ++directory) {
        // The longest list in the seeds has three tables, so index 2 reaches its last one and is
        // past the end of the shorter lists.
        for (std::uint32_t k = 0; k < 3; ++k) {
            if (mdb_open_srt_wa_by_ndx(&wa, k, directory) == 0) Exercise(&wa, texts);
        }
    }
    if (listed == 0) {
        // The limit of 4 also keeps i inside the 16 pairs, whatever count says.
        for (std::uint32_t i = 0; i < count && i < 4; ++i) {
            if (MDB_open_srt_work_area(&wa, pairs[i][0], pairs[i][1]) == 0) Exercise(&wa, texts);
        }
    }
    // These are the ids of the western table in the first seed, tried even when the listing fails
    // or gives other pairs.
    if (MDB_open_srt_work_area(&wa, 7, 2) == 0) Exercise(&wa, texts);
    mdb_fclose(&wa.file);
    return 0;
}
