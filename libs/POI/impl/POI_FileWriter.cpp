#include "POI_FileWriter.h"

#include "BIN_FileStream.h"
#include "IOA_Time.h"
#include "POI_Messages.h"
#include "POI_Record.h"

namespace poi {
namespace {

using namespace std::string_view_literals;

void WriteFileHeader(bin::ostream& out) {
    WriteRecord(out, RecordType_t::FileHeader, [&] {
        out.write("TLXREC00"sv) << ioa::Time_t(glo::Time_t()).Seconds() << std::uint16_t{0} << String_t(L"my.vpi");
    });
}

void WriteVpiFileHeader(bin::ostream& out) {
    WriteRecord(out, RecordType_t::PoiHeader, [&] {
        out.write(
            "POI\0\0\0"
            "00"sv)
            << static_cast<std::uint16_t>(win::SystemEncoding()) << std::uint16_t{0};
    });
}

void WriteEndOfFile(bin::ostream& out) {
    out << RecordHeader_t{RecordType_t::End};
}

}  // namespace

void FileWriter_t::Write(std::wstring const& path) const {
    bin::ofstream out(path);
    if (out.isopen()) {
        WriteFileHeader(out);
        WriteVpiFileHeader(out);
        for (PoiDb_t const& group : mGroups) out << group;
        WriteEndOfFile(out);
        out.close();
    }
    if (!out) throw FileWriterError_t(Text(gcCannotWrite));
}

}  // namespace poi
