// What a file is for, by its extension in any case.
#pragma once

#include <string_view>

#include "GLO_NoCase.h"

namespace poi {

// The extension must come with its dot, or "mycsv" would pass for a ".csv" file. The size test
// goes first because the subtraction would wrap around for a shorter path.
inline bool HasExtension(std::wstring_view path, std::wstring_view extension) {
    return path.size() >= extension.size() && glo::NoCaseEqual(path.substr(path.size() - extension.size()), extension);
}

inline bool IsGpxFile(std::wstring_view path) {
    return HasExtension(path, L".gpx");
}
// Looks at the name alone; what the file holds is not read here.
inline bool IsPoiFile(std::wstring_view path) {
    return HasExtension(path, L".csv") || IsGpxFile(path);
}
inline bool IsBitmapFile(std::wstring_view path) {
    return HasExtension(path, L".bmp");
}
inline bool IsWavFile(std::wstring_view path) {
    return HasExtension(path, L".wav");
}
inline bool IsMp3File(std::wstring_view path) {
    return HasExtension(path, L".mp3");
}
inline bool IsImageFile(std::wstring_view path) {
    return HasExtension(path, L".jpg");
}

}  // namespace poi
