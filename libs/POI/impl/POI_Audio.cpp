#include "POI_Audio.h"

#include "BIN_FileStream.h"
#include "POI_FileKind.h"
#include "POI_Record.h"

namespace poi {

bool WavFileIsCompatible(std::wstring const& path) {
    // The offsets are those of a file whose format chunk comes first.
    constexpr std::uint32_t cFormatOffset = 20;
    constexpr std::uint32_t cSampleBitsOffset = 34;
    constexpr std::uint16_t cPcm = 1;

    std::uint16_t format = 0;
    std::uint16_t channels = 0;
    std::uint16_t sampleBits = 0;
    bin::ifstream in(path);
    in.seekg(cFormatOffset) >> format >> channels;
    in.seekg(cSampleBitsOffset) >> sampleBits;
    return format == cPcm && channels == 1 && sampleBits == 16;
}

void WriteAudioRecord(bin::ostream& out, std::uint16_t id, std::wstring const& path) {
    bool const isMp3 = IsMp3File(path);
    glo::Assert(isMp3 || IsWavFile(path));
    Attachment_t const clip(isMp3 ? path : SoxInterface_t{path, c16Bit, c44100Hz, cMono}.ConvertWavFile());
    if (!clip.IsOpen()) return;

    auto const writeMain = [&] { out << id << isMp3; };
    WriteRecord(out, RecordType_t::Audio, RecordFlags_t::MainSize, writeMain, [&] {
        // Unlike the length of a translated text, this one counts itself.
        out << static_cast<std::uint32_t>(2 * sizeof(std::uint32_t) + gcLanguageTag.size() + clip.Size());
        out.write(gcLanguageTag) << clip;
    });
}

}  // namespace poi
