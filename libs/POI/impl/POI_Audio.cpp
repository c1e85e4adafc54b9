#include "POI_Audio.h"

#include <array>

#include "FIL_Exception.h"
#include "FIL_File.h"
#include "POI_FileKind.h"
#include "POI_Record.h"

namespace poi {

bool WavFileIsCompatible(fil::File_t& clip) {
    // The offsets are those of a file whose format chunk comes first.
    constexpr std::uint32_t cFormatOffset = 20;
    constexpr std::uint32_t cSampleBitsOffset = 34;
    constexpr std::uint16_t cPcm = 1;

    std::array<std::uint8_t, cSampleBitsOffset + 2> header{};
    clip.AbsoluteSeek(0);
    // A file too short to hold the fields is taken for one that may not play.
    if (clip.Read(header.data(), header.size()) != header.size()) return false;
    auto const field = [&](std::uint32_t offset) {
        return static_cast<std::uint16_t>(header[offset] | header[offset + 1] << 8);
    };
    return field(cFormatOffset) == cPcm && field(cFormatOffset + 2) == 1 && field(cSampleBitsOffset) == 16;
}

void WriteAudioRecord(bin::ostream& out, std::uint16_t id, std::wstring const& path) {
    bool const isMp3 = IsMp3File(path);
    glo::Assert(isMp3 || IsWavFile(path));
    Attachment_t const clip(isMp3 ? path : SoxInterface_t{path, c16Bit, c44100Hz, cMono}.ConvertWavFile());

    auto const writeMain = [&] { out << id << isMp3; };
    WriteRecord(out, RecordType_t::Audio, RecordFlags_t::MainSize, writeMain, [&] {
        // Unlike the length of a translated text, this one counts itself.
        out << static_cast<std::uint32_t>(2 * sizeof(std::uint32_t) + gcLanguageTag.size() + clip.Size());
        out.write(gcLanguageTag) << clip;
    });
}

}  // namespace poi
