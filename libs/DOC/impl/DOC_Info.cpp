#include "DOC_Info.h"

#include <sstream>
#include <utility>

#include "BIN_Record.h"
#include "GLO_Number.h"
#include "GLO_Text.h"

namespace doc {
namespace {

constexpr char cDataVersionRecord = 'D';
constexpr char cBuildRecord = 'A';
constexpr Version_t cLastHeaderWithoutName = 100;

bin::setencoding Ascii() {
    return bin::setencoding(win::AsciiEncoding());
}

// Reads a record of the given type and takes its value from it with `readFields`.
template <class Value, class ReadFields>
bin::istream& ReadRecord(bin::istream& in, char type, wchar_t const* complaint, Value& target, ReadFields readFields) {
    bin::record_t record;
    if (!in || !(in >> record)) return in;
    if (record.type() != type) throw InvalidRecordTypeException_t(record.type(), type, complaint);

    Value value;
    if (readFields(record, value)) {
        target = std::move(value);
    } else {
        in.setstate(bin::ios::badbit);
    }
    return in;
}

}  // namespace

std::wstring Version_t::String() const {
    return glo::FormatFixed(mHundredths / 100.0, 2);
}

Info_t::Info_t(std::uint32_t magic, ApplicationDataVersion_t dataVersion, AppBuildInfo_t buildInfo,
               glo::Optional_t<AppName_t> appName, Version_t headerVersion)
    : mMagic(magic),
      mDataVersion(dataVersion),
      mBuildInfo(std::move(buildInfo)),
      mAppName(std::move(appName)),
      mHeaderVersion(headerVersion) {}

InvalidRecordTypeException_t::InvalidRecordTypeException_t(char met, char expected, std::wstring const& text,
                                                           glo::Origin_t origin)
    : Exception_t({}, origin) {
    std::wostringstream message;
    message << L"Encountered an invalid record type. \nEncountered Type: ";
    if (glo::IsPrintable(met, win::AsciiEncoding())) {
        message << met;
    } else {
        message << L"Control Character hex value = " << std::hex << std::int32_t{static_cast<std::int8_t>(met)};
    }
    message << L"\nExpected Type: " << expected << L'\n' << text;
    AppendMessage(message.str());
}

bin::ostream& operator<<(bin::ostream& out, Version_t const& version) {
    return out << version.Value();
}

bin::istream& operator>>(bin::istream& in, Version_t& version) {
    if (std::uint16_t hundredths = 0; in && in >> hundredths) version = hundredths;
    return in;
}

bin::ostream& operator<<(bin::ostream& out, ApplicationDataVersion_t const& version) {
    bin::record_t record(cDataVersionRecord);
    record << version.version;
    return out << record;
}

bin::istream& operator>>(bin::istream& in, ApplicationDataVersion_t& version) {
    return ReadRecord(in, cDataVersionRecord,
                      L"Did not read an Application Data Version Record from the Binary Stream.", version,
                      [](bin::istream& record, auto& value) { return !(record >> value.version).fail(); });
}

bin::ostream& operator<<(bin::ostream& out, AppBuildInfo_t const& build) {
    bin::record_t record(cBuildRecord);
    record << Ascii() << build.version << build.user << build.date << build.time;
    return out << record;
}

bin::istream& operator>>(bin::istream& in, AppBuildInfo_t& build) {
    return ReadRecord(in, cBuildRecord, L"Did not read an Application Version Record from the Binary Stream.", build,
                      [](bin::istream& record, auto& value) {
                          return !(record >> Ascii() >> value.version >> value.user >> value.date >> value.time).fail();
                      });
}

bin::ostream& operator<<(bin::ostream& out, Info_t const& info) {
    out << info.Magic() << info.HeaderVersion() << ApplicationDataVersion_t{info.AppDataVersion()} << info.BuildInfo();
    if (info.HeaderVersion() > cLastHeaderWithoutName) out << Ascii() << info.AppName().Value().name;
    return out;
}

bin::istream& operator>>(bin::istream& in, Info_t& info) {
    std::uint32_t magic = 0;
    Version_t headerVersion;
    ApplicationDataVersion_t dataVersion;
    AppBuildInfo_t build;
    if (!in || !(in >> magic >> headerVersion >> dataVersion >> build)) return in;

    glo::Optional_t<AppName_t> appName;
    if (headerVersion > cLastHeaderWithoutName) {
        appName.Value({});
        if (!(in >> Ascii() >> appName.Value().name)) return in;
    }
    info = Info_t(magic, dataVersion, std::move(build), std::move(appName), headerVersion);
    return in;
}

}  // namespace doc
