// Copying and removing files, creating folders, and free space.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "Platform_FileSystem.h"

namespace fil {
class File_t;
}

namespace win {

// True once the copy has reached the medium. On failure the destination is as it was, and so it is when `checkpoint`,
// which is called with the bytes copied so far now and then, throws. UnsyncedFile_t when the copy is in place but its
// folder could not be synced.
bool CopyFile(std::wstring const& source, std::wstring const& destination, bool overwrite,
              std::function<void(std::uint64_t)> const& checkpoint = {});

// Copies a folder in place of whatever the destination holds; glo::Exception_t with a message for the user.
void CopyBundle(std::wstring const& source, std::wstring const& destination);

void RemoveFile(std::wstring const& path);  // A folder too. Failure is silent.

// Removes the folder's files with exactly that extension; false when one of them stays.
bool RemoveFiles(std::wstring const& folder, std::wstring const& extension);

// What platform::Inspect() tells of the path, which follows links; a look that fails other than for a missing entry
// raises FileError_t with the system's reason, so that no caller takes it for a missing or an empty file.
platform::EntryInfo_t LookAt(std::wstring const& path);

// glo::Exception_t when there is none, in any case; win::FileError_t with the reason when it cannot be looked at.
std::uint64_t FileSize(std::wstring const& path);
std::wstring FileSizeString(std::uint64_t bytes);  // "999 KB", "0.98 MB"

// Whether a file of that size can be written at the path, counting the file that it would replace.
bool SufficientSpaceOnVolume(std::uint64_t bytes, std::wstring const& path);

// FileNotFound_t when neither the path nor its folder exists, FileError_t with the reason when the path cannot be
// looked at.
std::uint64_t GetFreeDiskSpacePath(std::wstring const& path);

// Nothing is left to do: whatever writes to a volume syncs its own files.
inline void FlushDrive(std::wstring const& /*path*/) {}

// True when a folder was created, and synced into the folder that holds it; false when none was missing; FileError_t
// on failure.
bool CreateDirectory(std::wstring const& path);
bool CreateDirectoryEx(std::wstring const& path);  // With its parents.

// Creates the folder that is to hold the path; FileError_t on failure. The base must exist, and is joined as it is.
void EnsureValidPath(std::wstring const& path);
void EnsureValidPath(std::wstring const& base, std::wstring const& relativePath);

// Creates the path itself as a folder; true when it exists afterwards.
bool EnsurePathIsValid(std::wstring const& path);

// Splits a BMP file into its info header with the palette, and its pixels; glo::FileError_t when it is not one.
void OpenBitmap(std::wstring const& path, std::vector<std::uint8_t>& header, std::vector<std::uint8_t>& pixels);
// The same from a file opened at its start.
void ReadBitmap(fil::File_t& file, std::wstring const& path, std::vector<std::uint8_t>& header,
                std::vector<std::uint8_t>& pixels);

}  // namespace win
