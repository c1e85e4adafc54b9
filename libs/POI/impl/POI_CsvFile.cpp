// A comma-separated point file has one point in each record: longitude, latitude, name and, if wanted, a comment.
#include <algorithm>
#include <cmath>
#include <regex>

#include "GLO_Exception.h"
#include "GLO_Number.h"
#include "GLO_Text.h"
#include "POI_AlertRules.h"
#include "POI_CsvParser.h"
#include "POI_FileKind.h"
#include "POI_Messages.h"
#include "POI_SourceFile.h"

namespace poi {
namespace {

// So many lines before the first point may be anything, such as headings.
constexpr std::uint64_t cMostHeadingLines = 5;
constexpr double cMostLatitude = 90;

using Fields_t = std::span<std::wstring const>;

// Why a record gives no point; empty for a good one.
using Fault_t = std::wstring;

std::wstring Quoted(std::wstring_view text) {
    return L'"' + std::wstring(text) + L'"';
}

bool HasDecimalComma(std::wstring_view field) {
    static std::wregex const cDecimalComma(L"\\s*[+-]?[0-9]*,[0-9]+\\s*");
    return std::regex_match(field.begin(), field.end(), cDecimalComma);
}

Fault_t NumberFault(std::wstring_view field) {
    if (HasDecimalComma(field)) {
        return Quoted(field) + L" has a decimal comma, but a CSV point file uses a point as the decimal mark.";
    }
    return Quoted(field) + L" is not a decimal number.";
}

Fault_t FieldCountFault(Fields_t fields) {
    if (fields.size() == 1 && fields[0].find(L';') != std::wstring::npos)
        return L"its fields are separated by semicolons, but a CSV point file separates them by commas.";
    if (fields.size() == 2 && glo::DecimalNumber(fields[0]).IsKnown() && glo::DecimalNumber(fields[1]).IsKnown())
        return L"it has no name.";
    return L"it does not hold a longitude, a latitude and a name, separated by commas.";
}

// Wraps the longitude, and refuses a latitude beyond a pole.
glo::Optional_t<geo::Position_t> PositionOf(double longitude, double latitude) {
    if (!(std::abs(latitude) <= cMostLatitude)) return {};
    geo::Position_t position;
    position.LatDegrees(latitude);
    position.LonDegrees(longitude);
    return position;
}

Fault_t AddPoint(SourceFile_t& file, Fields_t fields) {
    if (fields.size() < 3) return FieldCountFault(fields);
    auto const longitude = glo::DecimalNumber(fields[0]);
    if (!longitude.IsKnown()) return NumberFault(fields[0]);
    auto const latitude = glo::DecimalNumber(fields[1]);
    if (!latitude.IsKnown()) return NumberFault(fields[1]);
    auto const position = PositionOf(longitude.Value(), latitude.Value());
    if (!position.IsKnown()) return L"the latitude " + fields[1] + L" lies beyond -90 to 90 degrees.";

    std::wstring_view name = fields[2];
    std::wstring_view const comment = fields.size() > 3 ? fields[3] : std::wstring_view();
    POI_t::Traits_t traits = file.traits;
    if (auto const speed = TakeSpeed(name); speed.IsKnown()) {
        traits.alert.Value({GetCameraDist(speed.Value()), speed.Value(), traits.soundId, file.triggerType});
    }
    file.group.points.push_back(glo::MakeSmart<POI_t>(name, position.Value(), comment, file.traitsPool.Share(traits)));
    return {};
}

// A heading that would put every point where its latitude and longitude are swapped.
bool NamesLatitudeFirst(Fields_t fields) {
    auto const startsWith = [](std::wstring const& field, std::initializer_list<wchar_t const*> words) {
        std::wstring const lower = glo::tolowerstr(field);
        return std::ranges::any_of(words, [&](wchar_t const* word) { return lower.starts_with(word); });
    };
    return fields.size() >= 2 && startsWith(fields[0], {L"lat"}) && startsWith(fields[1], {L"lon", L"lng"});
}

// A record that begins with a digit is no heading.
bool LooksLikeData(Fields_t fields) {
    if (fields.empty()) return false;
    std::wstring_view first = fields[0];
    if (first.starts_with(L'+') || first.starts_with(L'-')) first.remove_prefix(1);
    if (first.starts_with(L'.')) first.remove_prefix(1);
    return !first.empty() && first.front() >= L'0' && first.front() <= L'9';
}

// A line that holds nothing at all, as spreadsheets write below their last row.
bool IsBlank(std::wstring const& line) {
    return std::ranges::all_of(line, [](wchar_t c) { return c == L',' || glo::IsWhitespace(c); });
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

std::wstring OnLine(std::uint64_t lineNumber, Fault_t const& fault) {
    return L"Line " + std::to_wstring(lineNumber) + L": " + fault;
}

// Asks to go on with the points read so far, or without the file when there are none.
void LeaveOutRest(SourceFile_t& file, bool hasPoints, std::uint64_t lineNumber, Fault_t const& fault) {
    if (!hasPoints) return file.leftOut.ReportInvalidFile(file.path, OnLine(lineNumber, fault));
    file.leftOut.ReportInvalidLine(lineNumber, file.path, OnLine(lineNumber, fault));
}

// A line that does not begin with a number may be a heading, before the first point.
void ReadRecords(SourceFile_t& file, LineReader_t& lines) {
    RecordParser_t parser;
    std::wstring line;
    bool hasPoints = false;
    std::wstring firstFault;
    for (std::uint64_t count = 1; lines.GetLine(line); ++count) {
        file.cancel.ThrowIfSet();
        if (line.empty() || line.front() == L';' || line.front() == L'#' || IsBlank(line)) continue;

        std::uint64_t const lineNumber = lines.LineNumber();
        bool const isWhole = ParseRecord(parser, lines, line);
        Fault_t const fault = AddPoint(file, parser.Fields());
        hasPoints = hasPoints || fault.empty();
        if (!isWhole) return LeaveOutRest(file, hasPoints, lineNumber, L"a quote opens on it that never closes.");
        if (fault.empty()) continue;
        if (hasPoints) return LeaveOutRest(file, true, lineNumber, fault);

        Fields_t const fields = parser.Fields();
        if (NamesLatitudeFirst(fields)) {
            return LeaveOutRest(file, false, lineNumber,
                                L"its heading names the latitude first, but the columns must be longitude, latitude, "
                                L"name.");
        }
        if (firstFault.empty()) firstFault = OnLine(lineNumber, fault);
        if (LooksLikeData(fields)) return LeaveOutRest(file, false, lineNumber, fault);
        if (count > cMostHeadingLines) return file.leftOut.ReportInvalidFile(file.path, firstFault);
    }
    // A GPX file only comes here when it is damaged, and may well be one long line.
    if (!hasPoints && IsGpxFile(file.path)) file.leftOut.ReportInvalidFile(file.path, firstFault);
}

}  // namespace

void ReadCsvFile(SourceFile_t& file) {
    try {
        LineReader_t lines(file.path);
        if (!file.JoinGroup()) throw glo::Terminate_t();
        file.FindSymbol();
        if (lines.IsUtf16()) {
            return file.leftOut.Ask(
                Omission_t::File,
                L"The file " + file.path + L" is in UTF-16, which a CSV point file cannot be. Save it as UTF-8, " +
                    L"or in code page " + std::to_wstring(win::SystemEncoding()) + L", and load it again.");
        }
        ReadRecords(file, lines);
    } catch (fil::FileError_t const&) {
        file.leftOut.Ask(Omission_t::File, Text(gcCannotRead, file.path));
    }
}

}  // namespace poi
