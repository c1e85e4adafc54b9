/*
 * Supplies the document infos for the current, previous and QTX data versions, and the messages
 * about file versions. The three infos come from MakeInfo, differ only in their version numbers,
 * and are built on first use and then shared.
 */
#include "VDB_DocInfo.h"

#include <array>
#include <bit>
#include <cstdint>

#include "VDB_Text.h"
#include "WIN_AppMetaData.h"

namespace vdb {
namespace {

constexpr auto cMagic = std::bit_cast<std::uint32_t>(std::array{'Q', 'x', 'R', 'c'});
constexpr doc::Version_t cCurrentVersion = 109;
constexpr doc::Version_t cPreviousVersion = 108;
constexpr doc::Version_t cFirstPublicVersion = 107;
constexpr doc::Version_t cQtxVersion = 105;
constexpr doc::Version_t cQtxHeaderVersion = 100;

doc::Info_t MakeInfo(doc::Version_t dataVersion, doc::Version_t headerVersion = doc::Info_t::mcHeaderVersion) {
    win::AppMetaData_t const& program = win::AppMetaData();
    // Version 6.25 becomes 625. The minor number must stay below 100 to remain distinct from the
    // major one, and the result must fit into 16 bits, so 655.35 is the highest.
    auto const version = static_cast<std::uint16_t>(program.Version().major * 100 + program.Version().minor);
    doc::AppBuildInfo_t const build = {version, program.BuildUserId(), program.BuildDate(), program.BuildTime()};
    return {cMagic, {dataVersion}, build, doc::AppName_t{program.ProductName()}, headerVersion};
}

}  // namespace

doc::Info_t const& DocInfo() {
    static doc::Info_t const info = MakeInfo(cCurrentVersion);
    return info;
}

doc::Info_t const& PreviousInfo() {
    static doc::Info_t const info = MakeInfo(cPreviousVersion);
    return info;
}

doc::Info_t const& QtxInfo() {
    static doc::Info_t const info = MakeInfo(cQtxVersion, cQtxHeaderVersion);
    return info;
}

// Users see versions counted from the first public one: 107 is shown as 1, and 109 as 109 - 107 +
// 1 = 3. An info from QtxInfo fails the assertion, since 105 lies below that range.
std::wstring ExternalVdbVersion(doc::Info_t const& info) {
    doc::Version_t const version = info.AppDataVersion();
    glo::Assert(info.Magic() == cMagic && version >= cFirstPublicVersion && version <= cCurrentVersion);
    return std::to_wstring(version.Value() - cFirstPublicVersion.Value() + 1);
}

std::wstring FutureVersionMessage() {
    // The highest readable version is derived from DocInfo, so the text follows when
    // cCurrentVersion changes.
    return win::Localized(TextId(L"The file cannot be read because it uses a subsequent file version.\n"
                                 L"This program can read QTX files as well as VDB files version %1$@ and below."),
                          ExternalVdbVersion(DocInfo()));
}

std::wstring const& PreviousVersionMessage() {
    static std::wstring const message =
        win::Localized(TextId(L"You are attempting to save to a previous file format. Some data may be lost."));
    return message;
}

}  // namespace vdb
