/*
 * Carries the reader's file calls over to file objects and turns the exceptions they raise into
 * status values, so that a glo::Exception_t does not pass through the reader. Files come either
 * from the maps database or from the base path beside it. The reason for a failure is kept per
 * thread as text, which FileFailureLine hands out once the reader has returned its bare status. An
 * opened file lives in the caller's slot until mdb_fclose empties it.
 */
#include "MPB_FileHooks.h"

#include <cstring>

#include "FIL_Exception.h"
#include "FIL_File.h"
#include "GLO_Encoding.h"
#include "GLO_Exception.h"
#include "MPB_FileName.h"
#include "Platform_FileSystem.h"

namespace {

// Positions are 32 bits wide in the file object, so 0xFFFFFFFF is the last one accepted; a larger
// value would be cut by the casts below.
constexpr std::int64_t cFileLimit = std::int64_t{1} << 32;
constexpr std::int64_t cCurrentPosition = -1;

// The reader's names are ASCII; anything else names no file.
bool FileName(char const* name, std::wstring& wide) {
    if (!name) return false;
    wide = glo::wstring(name, win::AsciiEncoding());
    return mpl::IsPlainFileName(wide);
}

// A slot that still holds a file is refused, so that an open does not silently drop a file in use.
bool CanOpenInto(fil::FilePtr_t const* file) {
    return file && !*file;
}

// A later success does not clear this text. ForgetFileFailure has to run before the work whose
// failure is to be told, or an older reason may be reported.
thread_local std::wstring tLastFailure;

// What the caller of the reader will tell of the failure of a file call.
void NoteFailure(glo::Exception_t const& error) {
    if (auto const* file = dynamic_cast<fil::FileError_t const*>(&error)) {
        tLastFailure = file->Path();
        if (file->SystemError() != 0) tLastFailure += L" (" + platform::SystemReason(file->SystemError()) + L")";
    } else {
        tLastFailure = error.Message();
    }
}

}  // namespace

int mdb_fopen(MDB_user_hndl_type const& handle, fil::FilePtr_t* file, char const* name) {
    // Folds "not there" (3) into the plain failure 1, for callers that need the file.
    return mdb_fopen_if_there(handle, file, name) == 0 ? 0 : 1;
}

int mdb_fopen_if_there(MDB_user_hndl_type const& handle, fil::FilePtr_t* file, char const* name) {
    constexpr int cNotThere = 3;
    std::wstring wide;
    if (!CanOpenInto(file)) return 1;
    if (handle.database.IsEmpty() || !FileName(name, wide)) return cNotThere;
    try {
        // Asked first so that an absent file answers 3 and leaves no failure text; 1 is left for a
        // file that exists but does not open.
        if (!handle.database.FileExists(wide)) return cNotThere;
        fil::FilePtr_t opened = handle.database.OpenFile(wide);
        if (!opened) return 1;
        *file = std::move(opened);
        return 0;
    } catch (glo::Exception_t const& error) {
        NoteFailure(error);
        return 1;
    }
}

int standard_fopen(MDB_user_hndl_type const& handle, fil::FilePtr_t* file, char const* name) {
    std::wstring wide;
    if (!CanOpenInto(file) || !FileName(name, wide)) return 1;
    try {
        *file = glo::MakeSmart<fil::File_t>(handle.base_path + wide, fil::FileIntf_t::OpenFor_t::Read);
        return 0;
    } catch (glo::Exception_t const& error) {
        NoteFailure(error);
        return 1;
    } catch (...) {
        return 1;
    }
}

bool MDB_fopen_chk(fil::FilePtr_t const& file) {
    return static_cast<bool>(file);
}

int mdb_fread(fil::FilePtr_t const& file, std::int64_t offset, void* buffer, std::uint32_t length,
              mdb_ltoh_type const* convert) {
    // Offset -1 reads on from the current position; anything lower is refused.
    if (!file || offset < cCurrentPosition || offset >= cFileLimit) return 1;
    try {
        if (offset != cCurrentPosition) file->AbsoluteSeek(static_cast<std::uint32_t>(offset));
        std::uint32_t const count = file->Read(buffer, length);
        // A short read still leaves the whole buffer defined: with length 10 and 6 bytes read,
        // bytes 6 to 9 become 0 and the answer is 1. No failure text is noted, since nothing was
        // thrown.
        if (count < length) {
            std::memset(static_cast<char*>(buffer) + count, 0, length - count);
            return 1;
        }
        // Runs on a complete record only, as it changes the bytes in place.
        if (convert && convert->function) convert->function(buffer, convert->argument);
        return 0;
    } catch (glo::Exception_t const& error) {
        NoteFailure(error);
        return 1;
    }
}

std::int64_t mdb_fseek(fil::FilePtr_t const& file, std::int64_t offset, int origin) {
    if (!file) return -1;
    try {
        // Worked out in 64 bits so that a sum below 0 or past the limit shows up before the cast.
        // In a file of 100 bytes, origin 2 with offset 10 gives 90. A negative offset is accepted
        // for origin 1 alone.
        std::int64_t target = 0;
        switch (origin) {
            case 0: target = offset; break;
            case 1: target = std::int64_t{file->CurrentPosition()} + offset; break;
            case 2: target = std::int64_t{file->Size()} - offset; break;  // Counts back from the end.
            default: return -1;
        }
        if (origin != 1 && offset < 0) return -1;
        if (target < 0 || target >= cFileLimit) return -1;
        file->AbsoluteSeek(static_cast<std::uint32_t>(target));
        return file->CurrentPosition();
    } catch (glo::Exception_t const& error) {
        NoteFailure(error);
        return -1;
    }
}

std::uint32_t mdb_ftell(fil::FilePtr_t const& file) {
    if (!file) return 0;
    try {
        return file->CurrentPosition();
    } catch (glo::Exception_t const&) {
        return 0;
    }
}

int mdb_fclose(fil::FilePtr_t* file) {
    if (!file || !*file) return 1;
    *file = MDB_FP_INVALID;
    return 0;
}

std::uint32_t mdb_get_fbuf(fil::FilePtr_t const& file, void const** buffer, std::uint32_t* upToPosition) {
    if (!file || !buffer) return 0;
    try {
        std::uint8_t const* data = nullptr;
        // The bytes belong to the file object, not to the caller. If this throws, the caller's
        // buffer pointer keeps its old value and the answer is 0.
        std::uint32_t const count = file->GetBuffer(&data, upToPosition);
        *buffer = data;
        return count;
    } catch (glo::Exception_t const& error) {
        NoteFailure(error);
        return 0;
    }
}

std::wstring FileFailureLine() {
    return tLastFailure.empty() ? std::wstring() : L"File: " + tLastFailure + L"\n";
}

void ForgetFileFailure() {
    tLastFailure.clear();
}

bool mdb_is_vmp_file(char const* /*name*/, MDB_user_hndl_type const& handle) {
    if (handle.database.IsEmpty()) return false;
    try {
        return handle.database.CompressedMaps();
    } catch (glo::Exception_t const&) {
        return false;
    }
}
