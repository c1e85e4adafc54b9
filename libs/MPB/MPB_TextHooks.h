// The map reader's hooks for the user's language, code pages, character classes and the system's text form.
//
// 8-bit text is in a Windows code page. The system form is wide text, one 32-bit character per code point, held in
// the same byte buffer: a buffer of n bytes holds at most n / 4 - 1 characters and a terminator. No hook throws, none
// reads or writes past the size it is given, and every text that one writes is terminated.
#pragma once

#include <cstdint>

// The language of the user's localization, as the readers number them: 4 for English, and for anything unknown.
// Worked out once per process.
int MDB_get_language();

std::uint16_t mdb_syc_cp();   // The application's code page.
int mdb_get_sys_char_wdth();  // 1
int mdb_get_inv_cpage();      // 65003

std::uint32_t mdb_strlen_cp(char const* text, std::uint16_t codePage);  // In bytes, whatever the code page.

// At most n bytes, the rest filled with zeros; for n > 1 byte n - 1 is then 0, so at most n - 1 bytes of text.
// With n = 1 the byte is copied and not terminated.
char* mdb_sys_strncpy(char* destination, char const* source, std::uint32_t n);
bool mdb_sys_is_strn_null_term(char const* text, std::uint32_t n);  // Byte n is 0.
void mdb_sys_null_term(char* text, std::uint32_t n);                // Sets byte n to 0.

// A zeroed block of `size` bytes from MDB_mem_alloc with a copy of `source`, a text in the system form: whole wide
// characters, at most size / 4 - 1 and terminated. Null source: both outputs null, 1. No memory: `*memory` null, 0.
// Otherwise 1, with `*text` at the copy; the caller frees `*memory`.
int mdb_setup_str_cnv_buf(char const* source, void** memory, std::uint32_t size, char** text);

// Character `index` of the 8-bit text in the code page; 0 at or past its end.
int mdb_get_chr(char const* text, int index, std::uint16_t codePage);

// In place: the 8-bit text in the buffer (read up to its first zero or its size) becomes the system form, at most
// size / 4 - 1 characters. A buffer below 4 bytes is left alone. Answers 1.
int mdb_cnvt_str_to_sys_frmt(char* buffer, std::uint32_t size, std::uint16_t codePage);

// In place: the system form in the buffer (read up to its terminator or size / 4 characters) becomes 8-bit text in
// the code page, "?" for what it lacks, at most size - 1 bytes and no split character. An empty buffer is left alone.
// Answers 1.
int mdb_cnvt_str_from_sys_frmt(char* buffer, std::uint32_t size, std::uint16_t codePage);

// Character classes of a code point; the code page is not used. What is no code point is in no class.
int UNI_toupper_cp(int character, std::uint16_t codePage);  // The character itself when it has no upper case.
bool UNI_isalnum_cp(int character, std::uint16_t codePage);
bool UNI_isalpha_cp(int character, std::uint16_t codePage);
bool UNI_isdigit_cp(int character, std::uint16_t codePage);

// The compass letter of a road's direction code, 1 to 12.
inline constexpr char const* mdb_drctn_str[13] = {"", "N", "S", "E", "W", "N", "S", "E", "O", "N", "S", "E", "O"};
