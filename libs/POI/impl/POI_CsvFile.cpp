// A comma-separated point file has one point in each record: longitude, latitude, name and, if wanted, a comment.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <iterator>
#include <memory>
#include <optional>
#include <regex>
#include <stop_token>
#include <system_error>
#include <thread>
#include <vector>

#include "GLO_Exception.h"
#include "GLO_Number.h"
#include "GLO_Text.h"
#include "POI_AlertRules.h"
#include "POI_CsvParser.h"
#include "POI_FileKind.h"
#include "POI_Messages.h"
#include "POI_SourceFile.h"
#include "Platform_File.h"
#include "Platform_Process.h"
#include "XML_Document.h"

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

// As a spreadsheet writes a CSV file where the comma is the decimal mark: "-5,04;50,14;Harbour".
Fault_t SemicolonFault(Fields_t fields) {
    std::wstring record;
    for (std::wstring const& field : fields) record += (record.empty() ? L"" : L",") + field;
    std::size_t const first = record.find(L';');
    std::size_t const second = record.find(L';', first + 1);
    bool const hasDecimalCommas = HasDecimalComma(std::wstring_view(record).substr(0, first)) ||
                                  (second != std::wstring::npos &&
                                   HasDecimalComma(std::wstring_view(record).substr(first + 1, second - first - 1)));
    return std::wstring(L"its fields are separated by semicolons, but a CSV point file separates them by commas") +
           (hasDecimalCommas ? L", and its numbers have decimal commas, where a CSV point file has a point." : L".");
}

Fault_t NumberFault(Fields_t fields, std::wstring_view field) {
    if (field.find(L';') != std::wstring_view::npos) return SemicolonFault(fields);
    if (HasDecimalComma(field)) {
        return Quoted(field) + L" has a decimal comma, but a CSV point file uses a point as the decimal mark.";
    }
    return Quoted(field) + L" is not a decimal number.";
}

Fault_t FieldCountFault(Fields_t fields) {
    if (std::ranges::any_of(fields, [](std::wstring const& field) { return field.find(L';') != std::wstring::npos; }))
        return SemicolonFault(fields);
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

// Where the points of a file go: its group, or a stretch of it that is read on a thread of its own.
struct PointSink_t {
    POI_t::Traits_t const& traits;
    AlertInfo_t::TriggerType_t triggerType;
    POI_t::TraitsPool_t& traitsPool;
    geo::Locations_t& points;
};

Fault_t AddPoint(PointSink_t& file, Fields_t fields) {
    if (fields.size() < 3) return FieldCountFault(fields);
    auto const longitude = glo::DecimalNumber(fields[0]);
    if (!longitude.IsKnown()) return NumberFault(fields, fields[0]);
    auto const latitude = glo::DecimalNumber(fields[1]);
    if (!latitude.IsKnown()) return NumberFault(fields, fields[1]);
    auto const position = PositionOf(longitude.Value(), latitude.Value());
    if (!position.IsKnown()) return L"the latitude " + fields[1] + L" lies beyond -90 to 90 degrees.";

    std::wstring_view name = fields[2];
    std::wstring_view const comment = fields.size() > 3 ? fields[3] : std::wstring_view();
    POI_t::Traits_t traits = file.traits;
    if (auto const speed = TakeSpeed(name); speed.IsKnown()) {
        traits.alert.Value({GetCameraDist(speed.Value()), speed.Value(), traits.soundId, file.triggerType});
    }
    file.points.push_back(glo::MakeSmart<POI_t>(name, position.Value(), comment, file.traitsPool.Share(traits)));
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

// A file named as GPX that gave no point was meant as XML, and is told as such.
std::wstring WhyInvalid(SourceFile_t const& file, LineReader_t const& lines, Fault_t const& firstFault) {
    if (!IsGpxFile(file.path)) return firstFault;
    if (lines.Size() == 0) return L"It is empty.";
    auto const complaint = xml::XmlComplaint(file.path);
    return complaint ? L"It is not well-formed XML:\n" + *complaint : firstFault;
}

// A line that holds no record.
bool IsSkipped(std::wstring const& line) {
    return line.empty() || line.front() == L';' || line.front() == L'#' || IsBlank(line);
}

// A stretch of a long file, which a thread reads while the load reads what comes before it.
struct Stretch_t {
    std::uint32_t from = 0;
    std::uint32_t to = 0;
    std::uint64_t lines = 0;
    bool isClean = false;  // All of it was read, and each record in it gave a point.
    POI_t::TraitsPool_t traitsPool;
    geo::Locations_t points;
};

void ReadStretch(std::wstring const& path, glo::Encoding_t encoding, PointSink_t sink, Stretch_t& stretch,
                 std::stop_token const& stop) {
    try {
        LineReader_t lines(path, encoding, stretch.from, stretch.to);
        RecordParser_t parser;
        std::wstring line;
        while (lines.GetLine(line)) {
            if (stop.stop_requested()) return;
            if (IsSkipped(line)) continue;
            bool isClosed = parser.ParseString(line);
            while (!isClosed && lines.GetLine(line)) isClosed = parser.Continue(line);
            if (!isClosed || !AddPoint(sink, parser.Fields()).empty()) return;
        }
        if (lines.HasNulByte()) return;
        stretch.lines = lines.LineNumber();
        stretch.isClean = true;
    } catch (...) {  // The load reads the stretch itself, and meets what went wrong.
    }
}

constexpr std::size_t cMostStretches = 8;
constexpr std::uint32_t cLeastStretchBytes = 256 * 1024;

// The later stretches of a long file, each read on a thread of its own while the load reads the first. Where the load
// comes to the start of one between records and with points before it, and each record in the stretch gave a point,
// the stretch's points are the load's as they are: reading them in turn would have done no more. Else the load reads
// on by itself, and meets whatever stopped the stretch.
class Stretches_t {
public:
    Stretches_t(SourceFile_t const& file, LineReader_t const& lines) {
        std::size_t const count =
            std::min<std::size_t>({cMostStretches, platform::Processors(), lines.Size() / cLeastStretchBytes});
        if (count < 2) return;
        platform::File_t bytes;
        if (!bytes.Open(file.path, {.read = true})) return;
        std::uint32_t start = 0;
        for (std::size_t share = 1; share < count; ++share) {
            auto const next = LineStartAfter(bytes, static_cast<std::uint32_t>(lines.Size() * share / count));
            if (!next || *next <= start) continue;
            if (!mStretches.empty()) mStretches.back()->to = *next;
            mStretches.push_back(std::make_unique<Stretch_t>());
            mStretches.back()->from = start = *next;
        }
        if (mStretches.empty()) return;
        mStretches.back()->to = lines.Size();
        try {
            for (auto& stretch : mStretches) {
                PointSink_t const sink{file.traits, file.triggerType, stretch->traitsPool, stretch->points};
                mThreads.emplace_back([&path = file.path, encoding = lines.Encoding(), sink,
                                       &stretch = *stretch](std::stop_token const& stop) {
                    ReadStretch(path, encoding, sink, stretch, stop);
                });
            }
        } catch (std::system_error const&) {  // Those without a thread are read by the load.
            mStretches.resize(mThreads.size());
        }
    }

    ~Stretches_t() { GiveUp(); }

    // Where the load stands between records: takes the points of each stretch that starts there.
    void TakeAt(LineReader_t& lines, geo::Locations_t& points, thr::Event_t const& cancel) {
        for (; mNext < mStretches.size(); ++mNext) {
            Stretch_t& stretch = *mStretches[mNext];
            if (lines.Offset() < stretch.from) return;
            if (lines.Offset() > stretch.from) return GiveUp();  // A record goes on into the stretch.
            mThreads[mNext].join();
            if (!stretch.isClean) return GiveUp();
            points.insert(points.end(), std::make_move_iterator(stretch.points.begin()),
                          std::make_move_iterator(stretch.points.end()));
            stretch.points = geo::Locations_t();
            lines.SkipTo(stretch.to, lines.LineNumber() + stretch.lines);
            cancel.ThrowIfSet();
        }
    }

private:
    // Where the first line that starts at `at` or later starts; nothing if none does within a block.
    static std::optional<std::uint32_t> LineStartAfter(platform::File_t const& bytes, std::uint32_t at) {
        std::array<char, 64 * 1024> block{};
        auto const count = bytes.Read(at, std::as_writable_bytes(std::span(block)));
        if (!count) return std::nullopt;
        auto const* const newline = static_cast<char const*>(std::memchr(block.data(), '\n', *count));
        if (!newline) return std::nullopt;
        return at + static_cast<std::uint32_t>(newline - block.data()) + 1;
    }

    void GiveUp() {
        for (std::jthread& thread : mThreads) thread.request_stop();
        mNext = mStretches.size();
    }

    std::vector<std::unique_ptr<Stretch_t>> mStretches;
    std::size_t mNext = 0;
    std::vector<std::jthread> mThreads;  // Last, so that they end before the stretches go.
};

// A line that does not begin with a number may be a heading, before the first point.
void ReadRecords(SourceFile_t& file, LineReader_t& lines) {
    Stretches_t stretches(file, lines);
    PointSink_t sink{file.traits, file.triggerType, file.traitsPool, file.group.points};
    RecordParser_t parser;
    std::wstring line;
    bool hasPoints = false;
    std::wstring firstFault;
    for (std::uint64_t count = 1;; ++count) {
        if (hasPoints) stretches.TakeAt(lines, file.group.points, file.cancel);
        if (!lines.GetLine(line)) {
            if (!lines.HasNulByte()) break;
            return LeaveOutRest(file, hasPoints, lines.LineNumber() + 1,
                                L"it holds a NUL byte, which no text does, so it is no CSV point file.");
        }
        file.cancel.ThrowIfSet();
        if (IsSkipped(line)) continue;

        std::uint64_t const lineNumber = lines.LineNumber();
        bool const isWhole = ParseRecord(parser, lines, line);
        Fault_t const fault = AddPoint(sink, parser.Fields());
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
        if (count > cMostHeadingLines)
            return file.leftOut.ReportInvalidFile(file.path, WhyInvalid(file, lines, firstFault));
    }
    // A GPX file only comes here when it is damaged, and may well be one long line.
    if (!hasPoints && IsGpxFile(file.path)) {
        file.leftOut.ReportInvalidFile(file.path, WhyInvalid(file, lines, firstFault));
    } else if (!hasPoints && !firstFault.empty()) {  // Each record was taken for a heading.
        file.leftOut.ReportInvalidFile(file.path,
                                       L"It holds no point: no line of it begins with a longitude, which the first "
                                       L"field must be, in decimal degrees, as in \"-1.5, 50.2, Harbour\".");
    }
}

}  // namespace

void ReadCsvFile(SourceFile_t& file) {
    try {
        LineReader_t lines(file.path);
        if (!file.JoinGroup()) throw glo::Terminate_t();
        file.FindSymbol();
        if (lines.IsUtf16()) {
            std::wstring const isUtf16 =
                lines.HasByteOrderMark() ? L" is in UTF-16" : L" looks like UTF-16, as every second byte of it is zero";
            return file.leftOut.Ask(Omission_t::File, L"The file " + file.path + isUtf16 +
                                                          L", which a CSV point file cannot be. Save it as UTF-8, " +
                                                          L"or in code page " + std::to_wstring(win::SystemEncoding()) +
                                                          L", and load it again.");
        }
        if (lines.HasNulByte()) {
            return file.leftOut.Ask(Omission_t::File, L"The file " + file.path +
                                                          L" holds NUL bytes, which no text does, so it is no CSV "
                                                          L"point file, and it is left out.");
        }
        ReadRecords(file, lines);
    } catch (fil::FileError_t const& error) {
        file.leftOut.Ask(Omission_t::File, Text(gcCannotRead, WithReason(file.path, error.SystemError())));
    }
}

}  // namespace poi
