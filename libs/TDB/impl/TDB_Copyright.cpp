#include "TDB_Copyright.h"

#include <cstdint>
#include <string_view>
#include <utility>

#include "TDB_Record.h"

namespace tdb {
namespace {

// The flag word of a 'D' entry. Its top byte is the logo's width in tenths.
constexpr std::uint32_t cLogoFile = 1U << 0;
constexpr std::uint32_t cPrintDetailed = 1U << 1;
constexpr std::uint32_t cPrintBasemap = 1U << 2;
constexpr std::uint32_t cAboutBox = 1U << 8;
constexpr std::uint32_t cPrint = 1U << 9;
constexpr std::uint32_t cScreenDetailed = 1U << 10;
constexpr std::uint32_t cScreenBasemap = 1U << 11;
constexpr int cLogoWidthShift = 24;
// A float, so that the division keeps the fraction: a flag word of 0x19000000 shifts down to 25
// and gives a width of 2.5.
constexpr float cLogoWidthSteps = 10;

// The earliest products have these two in capitals and without the sign.
constexpr std::pair<std::wstring_view, std::wstring_view> cLegacyNotices[] = {
    {L"TALDEX 1995-1999", L"© Taldex 1995-1999"},
    {L"ORRERY SURVEYS 1984-1999", L"© Orrery Surveys 1984-1999"},
};

std::wstring Modernized(std::wstring const& text) {
    for (auto const& [legacy, modern] : cLegacyNotices) {
        if (text == legacy) return std::wstring(modern);
    }
    return text;
}

Copyright_t::CopyrightInfo_t FlaggedNotice(std::wstring const& text, std::uint32_t flags) {
    // Each bit asked for must be set: 0x202 puts a notice on detailed printouts, while 0x002
    // without cPrint does not. The screen bits stand alone.
    auto const has = [flags](std::uint32_t bits) { return (flags & bits) == bits; };
    return Copyright_t::CopyrightInfo_t(text, has(cLogoFile), has(cAboutBox), has(cPrint | cPrintDetailed),
                                        has(cPrint | cPrintBasemap), has(cScreenDetailed), has(cScreenBasemap),
                                        static_cast<float>(flags >> cLogoWidthShift) / cLogoWidthSteps);
}

}  // namespace

// find() must run before the text is moved away. Members are initialised in the order of their
// declaration, so includeOnBasemapPrintouts has to be declared ahead of text.
Copyright_t::CopyrightInfo_t::CopyrightInfo_t(std::wstring notice)
    : includeOnBasemapPrintouts(notice.find(L"Taldex") != std::wstring::npos), text(std::move(notice)) {}

Copyright_t::CopyrightInfo_t::CopyrightInfo_t(std::wstring notice, bool isLogo, bool inAboutBox,
                                              bool onDetailedPrintouts, bool onBasemapPrintouts, bool onDetailedScreen,
                                              bool onBasemapScreen, float width)
    : includeOnBasemapPrintouts(onBasemapPrintouts),
      includeOnDetailedPrintouts(onDetailedPrintouts),
      includeOnBasemapScreen(onBasemapScreen),
      includeOnDetailedScreen(onDetailedScreen),
      isLogoFile(isLogo),
      showInAboutBox(inAboutBox),
      text(std::move(notice)),
      logoWidth(width) {}

void Copyright_t::Read(bin::istream& in) {
    mNotices.clear();
    // The type is looked up first, since ReadRecord() takes the record off the stream.
    bool const isPlain = NextRecordType(in) == RecordType_t::PlainCopyrights;
    bin::oldrecord_t record;
    if (!ReadRecord(in, record, {RecordType_t::PlainCopyrights, RecordType_t::FlaggedCopyrights})) return;

    std::wstring text;
    if (isPlain) {
        while (record >> text) AddCopyright(Modernized(text));
        return;
    }
    for (std::uint32_t flags = 0; record >> flags;) {
        // The record may end before a flag word, but a flag word without its text means an entry
        // that is cut short.
        if (!(record >> text)) throw glo::Exception_t(L"");
        mNotices.insert(FlaggedNotice(text, flags));
    }
}

void Copyright_t::AddShownCopyrights(Copyright_t const& other) {
    for (CopyrightInfo_t const& notice : other.mNotices) {
        if (notice.showInAboutBox && !notice.isLogoFile) AddCopyright(notice.text);
    }
}

}  // namespace tdb
