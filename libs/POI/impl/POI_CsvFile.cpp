// A comma-separated point file has one point in each record: longitude, latitude, name and, if wanted, a comment.
#include "AFX_Message.h"
#include "GLO_Exception.h"
#include "GLO_Number.h"
#include "POI_AlertRules.h"
#include "POI_CsvParser.h"
#include "POI_FileKind.h"
#include "POI_Messages.h"
#include "POI_SourceFile.h"

namespace poi {
namespace {

// So many lines before the first point may be anything, such as headings.
constexpr std::uint64_t cMostHeadingLines = 5;

glo::Optional_t<geo::Position_t> PositionOf(std::wstring_view longitudeField, std::wstring_view latitudeField) {
    auto const longitude = glo::LeadingNumber(longitudeField);
    auto const latitude = glo::LeadingNumber(latitudeField);
    if (!longitude.IsKnown() || !latitude.IsKnown()) return {};
    try {
        geo::Position_t position;
        position.LatDegrees(latitude.Value());
        position.LonDegrees(longitude.Value());
        return position;
    } catch (glo::OutOfRange_t const&) {
        return {};
    }
}

// False for a bad record.
bool AddPoint(SourceFile_t& file, std::span<std::wstring const> fields) {
    if (fields.size() < 3) return false;
    auto const position = PositionOf(fields[0], fields[1]);
    if (!position.IsKnown()) return false;

    std::wstring_view name = fields[2];
    std::wstring_view const comment = fields.size() > 3 ? fields[3] : std::wstring_view();
    POI_t::Traits_t traits = file.traits;
    if (auto const speed = TakeSpeed(name); speed.IsKnown()) {
        traits.alert.Value({GetCameraDist(speed.Value()), speed.Value(), traits.soundId, file.triggerType});
    }
    file.group.points.push_back(glo::MakeSmart<POI_t>(name, position.Value(), comment, traits));
    return true;
}

// Splits the record that begins with `line`. False when a quote that never closes swallowed later lines.
bool ParseRecord(RecordParser_t& parser, LineReader_t& lines, std::wstring& line) {
    bool isClosed = parser.ParseString(line);
    bool hasSwallowed = false;
    while (!isClosed && lines.GetLine(line)) {
        hasSwallowed = hasSwallowed || !line.empty();
        isClosed = parser.Continue(line);
    }
    return isClosed || !hasSwallowed;
}

// False when the file is not a point file at all.
bool ReadRecords(SourceFile_t& file, LineReader_t& lines) {
    RecordParser_t parser;
    std::wstring line;
    bool hasPoints = false;
    for (std::uint64_t count = 1; lines.GetLine(line); ++count) {
        file.cancel.ThrowIfSet();
        if (line.empty() || line.front() == L';' || line.front() == L'#') continue;

        std::uint64_t const lineNumber = lines.LineNumber();
        bool const isWhole = ParseRecord(parser, lines, line);
        bool const isGood = AddPoint(file, parser.Fields());
        if (!isWhole || (!isGood && hasPoints)) ReportInvalidLine(lineNumber, file.path);
        if (!isGood && (hasPoints || count > cMostHeadingLines)) return hasPoints;
        hasPoints = hasPoints || isGood;
    }

    // A GPX file only comes here when it is damaged, and may well be one long line.
    return hasPoints || !IsGpxFile(file.path);
}

}  // namespace

void ReadCsvFile(SourceFile_t& file) {
    try {
        LineReader_t lines(file.path);
        if (!file.JoinGroup()) throw glo::Terminate_t();
        file.FindSymbol();
        if (!ReadRecords(file, lines)) ReportInvalidFile(file.path);
    } catch (fil::FileError_t const&) {
        afx::Tell(Text(gcCannotRead, file.path));
    }
}

}  // namespace poi
