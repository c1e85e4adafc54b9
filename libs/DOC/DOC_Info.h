// The header of a document: what kind it is, which version its data has, and who wrote it.
#pragma once

#include <compare>
#include <cstdint>
#include <string>

#include "BIN_Stream.h"
#include "GLO_Exception.h"
#include "GLO_Optional.h"

namespace doc {

// A version times 100. It converts from its number, so a gate reads `info.AppDataVersion() > 109`.
class Version_t {
public:
    constexpr Version_t(std::uint16_t hundredths = 0) : mHundredths(hundredths) {}

    constexpr std::uint16_t Value() const { return mHundredths; }
    std::wstring String() const;  // "1.02"

    constexpr auto operator<=>(Version_t const&) const = default;

private:
    std::uint16_t mHundredths;
};

struct ApplicationDataVersion_t {
    Version_t version;
};

struct AppBuildInfo_t {
    Version_t version;
    std::wstring user;
    std::wstring date;
    std::wstring time;
};

struct AppName_t {
    std::wstring name;
};

class Info_t {
public:
    static constexpr Version_t mcHeaderVersion = 102;

    Info_t() = default;
    Info_t(std::uint32_t magic, ApplicationDataVersion_t dataVersion, AppBuildInfo_t buildInfo,
           glo::Optional_t<AppName_t> appName, Version_t headerVersion = mcHeaderVersion);

    std::uint32_t Magic() const { return mMagic; }  // For the document's owner to check.
    Version_t AppDataVersion() const { return mDataVersion.version; }
    AppBuildInfo_t const& BuildInfo() const { return mBuildInfo; }
    glo::Optional_t<AppName_t> const& AppName() const { return mAppName; }  // Stored above header version 100.
    Version_t HeaderVersion() const { return mHeaderVersion; }

private:
    std::uint32_t mMagic = 0;
    ApplicationDataVersion_t mDataVersion;
    AppBuildInfo_t mBuildInfo;
    glo::Optional_t<AppName_t> mAppName;
    Version_t mHeaderVersion = mcHeaderVersion;
};

class InvalidRecordTypeException_t : public glo::Exception_t {
public:
    InvalidRecordTypeException_t(char met, char expected, std::wstring const& text, glo::Origin_t origin = {});
};

// A read that fails leaves its target as it was. A header with a name leaves the stream's encoding at ASCII.
bin::ostream& operator<<(bin::ostream& out, Version_t const& version);
bin::istream& operator>>(bin::istream& in, Version_t& version);
bin::ostream& operator<<(bin::ostream& out, ApplicationDataVersion_t const& version);
bin::istream& operator>>(bin::istream& in, ApplicationDataVersion_t& version);
bin::ostream& operator<<(bin::ostream& out, AppBuildInfo_t const& build);
bin::istream& operator>>(bin::istream& in, AppBuildInfo_t& build);
bin::ostream& operator<<(bin::ostream& out, Info_t const& info);
bin::istream& operator>>(bin::istream& in, Info_t& info);

}  // namespace doc
