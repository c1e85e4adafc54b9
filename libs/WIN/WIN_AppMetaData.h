#pragma once

#include <cstdint>
#include <string>

#include "GLO_Optional.h"

namespace win {

struct Version_t {
    std::wstring Str() const;  // "2.1.0.4"
    bool operator==(Version_t const&) const = default;

    std::uint16_t major = 0;
    std::uint16_t minor = 0;
    std::uint16_t patch = 0;
    std::uint16_t build = 0;
};

// The program's name, version and build.
class AppMetaData_t {
public:
    struct Source_t {
        std::wstring productName;
        std::wstring internalName;
        std::wstring version;  // "2.1.0.4 Beta"; without a known label it is a release.
        std::wstring partNumber;
        std::wstring copyright;
        std::wstring buildDate;
        std::wstring buildTime;
        std::wstring buildUserId;
    };

    explicit AppMetaData_t(Source_t source);

    std::wstring const& ProductName() const { return mSource.productName; }
    std::wstring const& InternalName() const { return mSource.internalName; }
    Version_t const& Version() const { return mVersion; }
    std::wstring const& PartNumber() const { return mSource.partNumber; }
    std::wstring const& Copyright() const { return mSource.copyright; }
    std::wstring const& BuildDate() const { return mSource.buildDate; }
    std::wstring const& BuildTime() const { return mSource.buildTime; }
    std::wstring const& BuildUserId() const { return mSource.buildUserId; }
    std::wstring const& BuildType() const { return mBuildType; }  // "Internal", "Alpha", "Beta" or "Release".
    std::wstring BetaEmail() const { return {}; }
    std::wstring ClassNameGuid() const { return {}; }

    std::wstring FormattedVersion() const;
    glo::Optional_t<std::wstring> FormattedDateTime() const;  // Of internal and alpha builds.
    glo::Optional_t<std::wstring> FormattedUserId() const;    // Of internal builds.
    bool IsRelease() const { return mBuildType == L"Release"; }
    bool IsSQABuild() const;

private:
    Source_t mSource;
    Version_t mVersion;
    std::wstring mBuildType;
};

// From the resource Info.plist and the build.
AppMetaData_t const& AppMetaData();

}  // namespace win
