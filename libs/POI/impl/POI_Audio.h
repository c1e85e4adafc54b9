#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "BIN_Stream.h"

namespace fil {
class File_t;
}

namespace poi {

// A clip's sample size, channels and rate, as options of a sound converter.
inline constexpr std::wstring_view c8Bit = L"-b";
inline constexpr std::wstring_view c16Bit = L"-w";
inline constexpr std::wstring_view c32Bit = L"-l";
inline constexpr std::wstring_view c64Bit = L"-d";
inline constexpr std::wstring_view cMono = L"-c 1";
inline constexpr std::wstring_view cStereo = L"-c 2";
inline constexpr std::wstring_view c44100Hz = L"-r 44100";

// A WAV clip and the form that receivers play best. No converter is run: the clip is embedded as it is.
struct SoxInterface_t {
    std::wstring ConvertWavFile() const { return path; }

    std::wstring path;
    std::wstring_view sampleSize;
    std::wstring_view sampleRate;
    std::wstring_view channels;
};

// Whether every receiver plays the clip, opened for reading: PCM, mono, 16 bits. fil::FileError_t if it cannot be read.
bool WavFileIsCompatible(fil::File_t& clip);

// For an MP3 or a WAV file. fil::FileError_t when it can no longer be read.
void WriteAudioRecord(bin::ostream& out, std::uint16_t id, std::wstring const& path);

}  // namespace poi
