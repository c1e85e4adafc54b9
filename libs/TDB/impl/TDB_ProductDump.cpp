#include <ostream>

#include "TDB_Product.h"

namespace tdb {
namespace {

constexpr std::uint16_t cNewestKnownVersion = 403;

std::wstring VersionText(std::uint16_t hundredths) {
    return std::to_wstring(hundredths / 100) + L'.' + std::to_wstring(hundredths % 100);
}

// The unary plus makes numbers of flags and bytes.
template <class First, class... Rest>
void WriteRow(std::wostream& out, First const& first, Rest const&... rest) {
    // Literals take the first branch too: the plus turns the array into a pointer, which prints as
    // text. A byte of 65 prints as 65 and not as the letter A, and true prints as 1.
    auto const write = [&](auto const& cell) {
        if constexpr (requires { +cell; }) {
            out << +cell;
        } else {
            out << cell;
        }
    };
    write(first);
    ((out << L'\t', write(rest)), ...);
    out << L'\n';
}

void WriteHeader(std::wostream& out, Product_t::Header_t const& header) {
    // A newer file is still written, but with a note, because Product_t passes over the record
    // types it does not know.
    bool const isNewer = header.formatVersion > cNewestKnownVersion;
    WriteRow(out, L"Family Name:", header.familyName);
    WriteRow(out, L"Product Name:", header.name);
    WriteRow(out, L"ID:", header.id);
    WriteRow(out, L"Family ID:", GetIdFamilyComponent(header.id));
    WriteRow(out, L"Product ID:", GetIdProductComponent(header.id));
    WriteRow(out, L"File Version:",
             VersionText(header.formatVersion) + (isNewer ? L" (may hold more than this)" : L""));
    WriteRow(out, L"Data Version:", VersionText(header.dataVersion));
    WriteRow(out, L"Signature Required:", header.isSignatureRequired);
    WriteRow(out, L"Detailed Map Resolution:", header.detailedMapResolution);
    WriteRow(out, L"Show Areas:", header.showAreas);
    WriteRow(out, L"Show Lines:", header.showLines);
    WriteRow(out, L"Show Points:", header.showPoints);
    WriteRow(out, L"Label Basemap Always:", header.labelBasemapAlways);
    WriteRow(out, L"Max Node Bits:", header.maxNodeBits);
    WriteRow(out, L"Overlapping Maps:", header.overlappingMaps);
    WriteRow(out, L"Marine Maps:", header.marineMaps);
    WriteRow(out, L"Remove Routing Data:", header.removeRoutingData);
    out << L'\n';
}

void WriteExtents(std::wostream& out, geo::Box_t const& box) {
    out << L"\nProduct Extents:\n";
    // The title stands even without a box, so the section shows as empty and not as missing.
    if (box.IsEmpty()) return;
    out << L"NE Lat\tNE Lon\tSW Lat\tSW Lon\n";
    WriteRow(out, box.North().Value(), box.East().Value(), box.South().Value(), box.West().Value());
}

void WriteCopyrights(std::wostream& out, Copyright_t const& copyrights) {
    // These headings and the cells below must keep the same order; nothing else ties them
    // together.
    out << L"\nCopyrights:\tIncludeOnBasemapPrintouts\tIncludeOnDetailedPrintouts\tIncludeOnBasemapScreen"
           L"\tIncludeOnDetailedScreen\tIsLogoFile\tLogoWidth\tShowInAboutBox\n";
    for (Copyright_t::CopyrightInfo_t const& notice : copyrights.Notices()) {
        WriteRow(out, notice.text, notice.includeOnBasemapPrintouts, notice.includeOnDetailedPrintouts,
                 notice.includeOnBasemapScreen, notice.includeOnDetailedScreen, notice.isLogoFile, notice.logoWidth,
                 notice.showInAboutBox);
    }
}

}  // namespace

void Product_t::Write(std::wostream& out) const {
    WriteHeader(out, mHeader);
    WriteExtents(out, mHeader.extents);
    WriteCopyrights(out, mCopyrights);

    out << L"\nRegion Names:\nRgn\tName\n";
    for (auto const& [number, name] : mRegionNames.Names()) WriteRow(out, number, name);
    out << L"\nSub-Region Names:\nRgn\tSubRgn\tName\n";
    for (auto const& [key, name] : mSubRegionNames.Names()) WriteRow(out, key.region, key.subRegion, name);

    // std::hex stays set on the stream, so std::dec must follow before the region directory is
    // written. Bytes get no leading zero: 10 is written as a, and 203 as cb.
    out << L"\nSignature (hex):\t" << std::hex;
    // The loop variable is an int, since a byte would be written as a character.
    for (int const byte : mSignature.Bytes()) out << byte << L' ';
    out << std::dec << L'\n' << *mRegionDir;
}

}  // namespace tdb
