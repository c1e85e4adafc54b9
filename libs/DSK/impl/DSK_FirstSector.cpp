#include "DSK_FirstSector.h"

#include "BIN_MemoryStream.h"

namespace dsk {

FirstImageSector_t::FirstImageSector_t(Sector_t stored) {
    bin::imemstream in(stored.data());
    Signature_t signature;
    signature.Read(in.seekg(Signature_t::mcOffset));
    enigma = Enigma_t(signature.Key());
    enigma.Apply(stored);

    header.Read(in.seekg(0));
    bootRecord.Read(in);
    partitions.Read(in, header.geometry);

    Geometry_t const& geometry = header.geometry;
    Require(bootRecord.sectorsPerTrack == geometry.SectorsPerTrack() && bootRecord.heads == geometry.Heads());
    Require(bootRecord.Sectors() <= geometry.UsableSectors());
}

void FirstImageSector_t::Write(bin::ostream& out) const {
    header.Write(out);
    bootRecord.Write(out);
    partitions.Write(out);
}

Sector_t FirstImageSector_t::Bytes() const {
    Sector_t bytes{};
    bin::omemstream out(bytes.data());
    Write(out);
    return bytes;
}

void FirstImageSector_t::AppendPartition(std::uint64_t sectorCount, bool notPreprogrammed) {
    if (sectorCount > UnpartitionedSectors()) throw DiskFull_t();
    partitions.Append(static_cast<std::uint32_t>(sectorCount), header.geometry);
    header.flags &= static_cast<std::uint8_t>(~ImageHeader_t::mcNotPreprogrammed);
    if (notPreprogrammed) header.flags |= ImageHeader_t::mcNotPreprogrammed;
}

FirstPartitionSector_t::FirstPartitionSector_t(Media_t& media, std::uint32_t startSector, Enigma_t enigma) {
    Sector_t const bytes = ReadSector(media, startSector, enigma);
    bin::imemstream in(bytes.data() + ImageHeader_t::mcSize);
    bootRecord.Read(in);
}

Sector_t FirstPartitionSector_t::Bytes() const {
    Sector_t bytes{};
    bin::omemstream out(bytes.data() + ImageHeader_t::mcSize);
    bootRecord.Write(out);
    return bytes;
}

}  // namespace dsk
