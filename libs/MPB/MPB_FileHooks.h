// The only way in which the map reader reaches files. No exception leaves these hooks: the file layer's errors
// become their failure values. Offsets are 64-bit so that a position that overflowed in a reader fails here.
#pragma once

#include <cstdint>
#include <string>

#include "FIL_FileIntf.h"
#include "MPB_UserHandle.h"

// Applied to the bytes just read; the maps are little-endian, so on this host every converter is empty.
struct mdb_ltoh_type {
    void (*function)(void* buffer, std::uint32_t argument) = nullptr;
    std::uint32_t argument = 0;
};

// Opens `name` of the handle's maps database into an empty `*file`. 0, or 1 when `file` is null or already holds a
// file, there is no database, or the file is missing or cannot be opened.
int mdb_fopen(MDB_user_hndl_type const& handle, fil::FilePtr_t* file, char const* name);

// As mdb_fopen, but it tells what is not there from what failed: 0, 3 when there is no database or it holds no file
// of that name, 1 when `file` is null or already holds a file, or the file is there and could not be opened (also
// when the database could not tell whether it is there).
int mdb_fopen_if_there(MDB_user_hndl_type const& handle, fil::FilePtr_t* file, char const* name);

// Opens the handle's base path followed by `name`, a file beside the database. 0, or 1 as for mdb_fopen.
int standard_fopen(MDB_user_hndl_type const& handle, fil::FilePtr_t* file, char const* name);

// The empty handle, which stands for "no file".
inline fil::FilePtr_t const MDB_FP_INVALID{};

bool MDB_fopen_chk(fil::FilePtr_t const& file);  // Whether the handle holds a file.

// Reads `length` bytes at `offset`, or at the current position when `offset` is -1, then converts them. 0, or 1 for an
// empty handle, any other negative offset, one at or beyond 4 GiB, a failed seek or read, or a short read, which
// leaves zeros in place of the missing bytes.
int mdb_fread(fil::FilePtr_t const& file, std::int64_t offset, void* buffer, std::uint32_t length,
              mdb_ltoh_type const* convert);

// Origin 0 from the start, 1 from the position, 2 back from the end (a positive offset counts back). Answers the new
// position, or -1 without moving for an empty handle, another origin, or a position outside 0 to 4 GiB.
std::int64_t mdb_fseek(fil::FilePtr_t const& file, std::int64_t offset, int origin);

std::uint32_t mdb_ftell(fil::FilePtr_t const& file);  // 0 for an empty handle or a failure.

int mdb_fclose(fil::FilePtr_t* file);  // 1 when `file` is null or empty; else empties it and answers 0.

// The bytes readable in memory from the position, without moving: the file's window of up to 512 bytes that starts at
// a multiple of 512. `*buffer` points at the position's byte; `upToPosition`, if given, gets the count from the
// window's start through it. 0 for an empty handle or a failure.
std::uint32_t mdb_get_fbuf(fil::FilePtr_t const& file, void const** buffer, std::uint32_t* upToPosition);

// The file and the system's reason of the last call of these hooks on this thread that the file layer failed, as a line
// of an error's message, "File: PATH (REASON)\n", or empty. A reader's failure gives only a status, so whoever turns
// that into an error adds this line; it calls ForgetFileFailure() before the reader, so that the line is the reader's.
std::wstring FileFailureLine();
void ForgetFileFailure();

// Whether the maps database keeps its maps as VMP files; false without one. The name is not used.
bool mdb_is_vmp_file(char const* name, MDB_user_hndl_type const& handle);
