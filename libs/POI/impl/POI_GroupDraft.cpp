/*
 * Numbers a draft's categories, symbols and sounds in order of first request, through one helper
 * over three separate tables.
 */
#include "POI_GroupDraft.h"

#include "AFX_Message.h"
#include "POI_Messages.h"

namespace poi {
namespace {

constexpr std::size_t cMostCategories = 32;
constexpr std::size_t cMostSymbols = 32;
constexpr std::uint16_t cFirstSoundId = 0x2001;
// The last sound id is 0xFFFF; one more than these 57343 would wrap to 0.
constexpr std::size_t cMostSounds = UINT16_MAX + 1 - cFirstSoundId;

Id_t IdFor(Ids_t& ids, std::wstring const& key, std::size_t most, std::uint16_t firstId = 0) {
    // A full table still answers for a key it holds.
    if (ids.size() >= most && !ids.contains(key)) return {};
    // The size is taken before the insertion, so the third new sound gets 0x2003.
    return ids.try_emplace(key, static_cast<std::uint16_t>(firstId + ids.size())).first->second;
}

}  // namespace

Id_t GroupDraft_t::AddCategory(std::wstring const& category, std::wstring const& folder) {
    Id_t const id = IdFor(categories, category, cMostCategories);
    if (!id.IsKnown()) afx::Ask(Text(gcTooManyCategories, folder), afx::gcWarning);
    return id;
}

Id_t GroupDraft_t::AddSymbol(std::wstring const& bitmap) {
    return IdFor(symbols, bitmap, cMostSymbols);
}

Id_t GroupDraft_t::AddAudioFile(std::wstring const& clip) {
    return IdFor(sounds, clip, cMostSounds, cFirstSoundId);
}

}  // namespace poi
