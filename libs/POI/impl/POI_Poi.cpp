/*
 * Turns one point into its record: a main part with the position and name, then sub-records for
 * its category, symbol, alert, comment and details, each left out when there is nothing to tell.
 * Points with equal traits can share one object through TraitsPool_t, and details take memory only
 * when they hold something. Write reads the traits without a check, so a point needs them even if
 * they are empty.
 */
#include "POI_Poi.h"

#include <algorithm>
#include <array>
#include <span>
#include <utility>

#include "GLO_NoCase.h"
#include "POI_Record.h"

namespace poi {
namespace {

// A field of a record that begins with a presence bit for each.
struct Field_t {
    // Only a view: the string it was made from must outlive the WriteFields call.
    std::wstring_view text;
    // Follows from the text unless it is set, as WriteContact does.
    bool isPresent = !text.empty();
    bool isTranslated = false;
};

// Bit i tells of fields[i], and the texts follow in the same order, so the order of the array is
// part of the file format. An address with only a city (0) and a postal code (3) has the bits 1 |
// 8 = 9. The bits go out as 16, so more than 16 fields would not fit.
void WriteFields(bin::ostream& out, RecordType_t type, std::span<Field_t const> fields) {
    auto const writeBits = [&] {
        unsigned bits = 0;
        for (std::size_t i = 0; i < fields.size(); ++i) bits |= unsigned{fields[i].isPresent} << i;
        out << static_cast<std::uint16_t>(bits);
    };
    WriteRecord(out, type, RecordFlags_t::MainSize, writeBits, [&] {
        for (auto const& [text, isPresent, isTranslated] : fields) {
            if (isPresent && isTranslated) out << Translated(String_t(text));
            if (isPresent && !isTranslated) out << String_t(text);
        }
    });
}

void WriteAddress(bin::ostream& out, POI_t::LocationInfo_t const& info) {
    Field_t const fields[] = {
        {.text = info.city, .isTranslated = true},   {.text = info.country, .isTranslated = true},
        {.text = info.state, .isTranslated = true},  {.text = info.postalCode},
        {.text = info.street, .isTranslated = true},
    };
    WriteFields(out, RecordType_t::Address, fields);
}

// The first @ must have something on both sides: "a@b" passes, "@b" and "a@" do not.
bool LooksLikeEmail(std::wstring const& text) {
    std::size_t const at = text.find(L'@');
    return at != std::wstring::npos && at != 0 && at + 1 != text.size();
}

// Sorts the numbers into four fixed slots, whose order gives their bits. Numbers without a
// category are placed by how they look and by what is still free, while the words phone2, fax and
// email name their slot and replace what is in it. A number with some other word is dropped.
void WriteContact(bin::ostream& out, std::vector<POI_t::NumberInfo_t> const& numbers) {
    std::array<Field_t, 4> fields{};
    auto& [phone, phone2, fax, email] = fields;
    for (POI_t::NumberInfo_t const& info : numbers) {
        auto const is = [&](wchar_t const* word) { return glo::NoCaseEqual(info.category.Value(), word); };
        Field_t const field{.text = info.number, .isPresent = true};
        if (!info.category.IsKnown() && LooksLikeEmail(info.number)) {
            if (email.text.empty()) email = field;
        } else if (!info.category.IsKnown() || is(L"phone")) {
            // The first goes to phone, the second to phone2, and further ones are dropped: A, B, C
            // leave A and B.
            Field_t& next = phone.text.empty() ? phone : phone2;
            if (next.text.empty()) next = field;
        } else if (is(L"phone2")) {
            phone2 = field;
        } else if (is(L"fax")) {
            fax = field;
        } else if (is(L"email")) {
            email = field;
        }
    }
    WriteFields(out, RecordType_t::Contact, fields);
}

void WriteDetails(bin::ostream& out, POI_t::Details_t const& details) {
    if (details.locationInfo.HasAddressInfo()) WriteAddress(out, details.locationInfo);
    if (!details.locationInfo.numbers.empty()) WriteContact(out, details.locationInfo.numbers);
    for (std::wstring const& path : details.media) {
        // Opened before the record is begun, so a file that cannot be opened does not leave a
        // header without its content.
        Attachment_t const image(path);
        WriteRecord(out, RecordType_t::Media, [&] { out.put(0) << image; });
    }
    if (details.description.IsKnown()) {
        String_t const description(details.description.Value());
        WriteRecord(out, RecordType_t::Description, [&] { out.put(1) << Translated(description); });
    }
}

void WriteReference(bin::ostream& out, RecordType_t type, Id_t id) {
    // The size is known beforehand, so the header is written once, with no need for WriteRecord to
    // go back and fill it in.
    if (id.IsKnown()) out << RecordHeader_t{.type = type, .size = sizeof id.Value()} << id.Value();
}

}  // namespace

bool POI_t::LocationInfo_t::HasAddressInfo() const {
    return !(street.empty() && city.empty() && state.empty() && country.empty() && postalCode.empty());
}

// Looks only among the last eight kept, newest first, which keeps the search short however many
// points there are. Equal traits can therefore end up in two objects if eight others came between,
// so equal pointers mean equal traits, but different pointers do not mean different ones.
POI_t::SharedTraits_t POI_t::TraitsPool_t::Share(Traits_t const& traits) {
    constexpr std::size_t cMostRecent = 8;
    auto const found =
        std::find_if(mRecent.rbegin(), mRecent.rend(), [&](auto const& kept) { return kept->traits == traits; });
    if (found != mRecent.rend()) return *found;
    // The one added first goes. A hit does not move an entry back, so one in constant use is
    // dropped in its turn too, and then added anew.
    if (mRecent.size() == cMostRecent) mRecent.erase(mRecent.begin());
    return mRecent.emplace_back(glo::MakeSmart<KeptTraits_t const>(traits));
}

POI_t::POI_t(std::wstring_view name, geo::Position_t const& position, std::wstring_view comment, SharedTraits_t traits)
    : Location_t(position), mName(name), mComment(comment), mTraits(std::move(traits)) {}

POI_t::POI_t(std::wstring_view name, geo::Position_t const& position, std::wstring_view comment, SharedTraits_t traits,
             Details_t details)
    : POI_t(String_t(name), position, String_t(comment), std::move(traits), std::move(details)) {}

POI_t::POI_t(String_t name, geo::Position_t const& position, String_t comment, SharedTraits_t traits, Details_t details)
    : Location_t(position), mName(std::move(name)), mComment(std::move(comment)), mTraits(std::move(traits)) {
    // Refers into details, so it must not be used after the move below.
    LocationInfo_t const& info = details.locationInfo;
    // If all of it is empty, mDetails stays null, and WriteSubRecords takes that as having no
    // details.
    if (!details.media.empty() || info.HasAddressInfo() || !info.numbers.empty() || details.description.IsKnown()) {
        mDetails = std::make_unique<Details_t>(std::move(details));
    }
}

void POI_t::Write(bin::ostream& out) const {
    // Details alone do not bring a main size.
    bool const hasMainSize = mTraits->traits.categoryId.IsKnown() || mTraits->traits.symbolId.IsKnown() ||
                             Alert().IsKnown() || !mComment.IsEmpty();
    auto const writeMain = [&] {
        out.pack(Position().Lat().Value(), Position().Lon().Value(), std::uint16_t{1}, std::uint8_t{Alert().IsKnown()});
        out << Translated(mName);
    };
    // The flag must be settled before anything is written, since it decides whether the header has
    // room for the main size.
    WriteRecord(out, RecordType_t::Poi, hasMainSize ? RecordFlags_t::MainSize : RecordFlags_t::None, writeMain,
                [&] { WriteSubRecords(out); });
}

void POI_t::WriteSubRecords(bin::ostream& out) const {
    WriteReference(out, RecordType_t::CategoryReference, mTraits->traits.categoryId);
    WriteReference(out, RecordType_t::SymbolReference, mTraits->traits.symbolId);
    if (Alert().IsKnown()) out << Alert().Value();
    if (!mComment.IsEmpty()) WriteRecord(out, RecordType_t::Comment, [&] { out << Translated(mComment); });
    if (mDetails) WriteDetails(out, *mDetails);
}

}  // namespace poi
