/*
 * Cuts a traffic file down to the records that the kept maps need and writes the result. Trim
 * loads the countries, then GetAllNeededRecords tests every point location against the kept maps
 * and follows the record numbers of those it keeps through a stack until none is pending.
 * WriteTables then renumbers the records and writes labels, info records, tables, maps and
 * countries in that order, because the later sections store offsets that the earlier ones settle.
 * The table records belong to their country and the info records to mInfos; the raw pointers
 * between them hold until FreeTrimMemory.
 */
#include "TRF_BackEnd.h"

#include <algorithm>

#include "TRF_Reader.h"

namespace {

constexpr char const* cFile = "libs/TRF/trf_trimmer_back_end";

void Check(bool ok, char const* message, unsigned short line) {
    trf::RuntimeErrorCheck(ok, message, cFile, line);
}

// Joins the three parts into one 18-bit sort key: parts 1, 2 and 3, highest first, give 16384 +
// 512 + 3 = 16899.
std::uint32_t Code(trf_cntry_tbl_rec_type const& c) {
    return std::uint32_t{c.head_14_17} << 14 | std::uint32_t{c.head_8_13} << 8 | c.head_0_7;
}

}  // namespace

namespace trf {

void TRF_TrimmerBackEnd_t::InitProgressMeter() {
    // Progress counts source point locations. The sum is taken in 64 bits and capped, so that many
    // large tables cannot wrap the 32-bit total.
    std::uint64_t total = 0;
    for (Country_t const& country : mCountries) total += country.source.tables[0].count;
    mTotal = static_cast<std::uint32_t>(std::min<std::uint64_t>(total, 0xFFFFFFFFu));
    mCount = 0;
}

void TRF_TrimmerBackEnd_t::UpdateProgress(unsigned long n) {
    if (mCallback == nullptr) return;
    // This value means finished and jumps to the total, whatever was counted so far. Other counts
    // are added in 64 bits and stop at the total, so the percentage cannot pass 100.
    if (n == 0xFFFFFFFF) {
        mCount = mTotal;
    } else {
        mCount = static_cast<std::uint32_t>(std::min<std::uint64_t>(std::uint64_t{mCount} + n, mTotal));
    }
    // Without point locations there is nothing to count: 0.
    unsigned const percent = mTotal == 0 ? 0 : static_cast<unsigned>(double(mCount) / double(mTotal) * 100.0);
    // A callback that returns false ends the trim: the exception passes through Trim, which frees
    // the records and rethrows it.
    if (!mCallback(static_cast<unsigned char>(percent & 0xFF), mContext)) throw Abort_t();
}

// True when at least one of the record's maps is kept. It looks map ids up by the source's map
// index, so it must run before StripUnneededMapLocs drops entries; an index beyond the map table
// counts as not kept.
bool TRF_TrimmerBackEnd_t::NeedLocation(InfoTableRecord_t const& info) const {
    return std::any_of(info.mapInfos.begin(), info.mapInfos.end(), [&](InfoRecordBase_t::MapInfo_t const& map) {
        return map.mapIndex < mFileIds.size() &&
               std::find(mKept.begin(), mKept.end(), mFileIds[map.mapIndex]) != mKept.end();
    });
}

// Queues the records that a point location refers to. Flag bits 0x04, 0x08, 0x10 and 0x20 announce
// area, road, location and second location; with flags 0x14 the area and the location are queued,
// and the location is resolved first because the stack is popped from its end.
void TRF_TrimmerBackEnd_t::Push(InfoTableRecord_t& info) {
    std::uint8_t const kinds[4] = {3, 2, 0, 1};  // Area, road, location, second location.
    for (unsigned i = 0; i < 4; ++i) {
        if ((info.flags & (0x04u << i)) == 0) continue;
        // Stored record numbers start at 1 and table indices at 0. The kind tells Resolve which
        // pointer of this info record to fill.
        mStack.push_back({info.references[i] - 1, kinds[i], &info, nullptr});
    }
}

// Kinds are read together with the owner: here 0 and 1 are the first and second road, whereas for
// a point location they are locations. The location therefore has its own kind, 4, and the parent
// road 5.
void TRF_TrimmerBackEnd_t::Push(InfoTableRoadRecord_t& info) {
    std::uint8_t const kinds[3] = {0, 1, 4};
    for (unsigned i = 0; i < 3; ++i) {
        if ((info.flags & (0x08u << i)) == 0) continue;
        mStack.push_back({info.references[i] - 1, kinds[i], nullptr, &info});
    }
    // The parent needs both flags, and its number already starts at 0, so nothing is subtracted.
    if ((info.flags & 0x40) != 0 && (info.extendedFlags & 1) != 0) mStack.push_back({info.parent, 5, nullptr, &info});
}

// Files the info record under the map that its first remaining map info names, or under 0 when it
// is kept just because another record refers to it. StripUnneededMapLocs must have run, as it sets
// newMapIndex: with kept ids 70 and 90, index 1 selects group 90.
void TRF_TrimmerBackEnd_t::AddToGroup(InfoTableRecord_t& info, bool needed) {
    unsigned long const id = needed && !info.mapInfos.empty() ? mKept[info.mapInfos.front().newMapIndex] : 0;
    mGroups[id].push_back(&info);
}

void TRF_TrimmerBackEnd_t::GetNeededRecords(Country_t& country, unsigned long index) {
    auto location = std::make_unique<LocationRecord_t>();
    location->Init(mWorkArea, country.source, index);
    // The info record is read once, into a label set of its own; a kept record's labels then join the others, as
    // if it had been read again into theirs.
    LabelSet_t scratch;
    auto info = std::make_unique<InfoTableRecord_t>();
    info->Init(mWorkArea, country.source, *location, scratch);
    if (!NeedLocation(*info)) return;
    // An earlier location may have referred to this one, in which case GetLocationRecord has
    // already kept and grouped it. A second copy would put its info record into the output twice.
    if (country.locations.count(location->locationId) != 0) return;
    // The list points into the scratch set, which dies on return, so the labels have to move
    // before the record is stored.
    mLabels.Adopt(scratch, info->labels);
    info->StripUnneededMapLocs(mFileIds, mKept);
    location->info = info.get();
    AddToGroup(*info, true);
    Push(*info);
    mInfos.push_back(std::move(info));
    country.locations.emplace(location->locationId, std::move(location));
}

// Fetches a location that another record refers to, which is kept whatever its maps; its labels
// therefore go straight into the shared set. A known id returns the existing record without
// queuing anything, which is what ends circular references.
LocationRecord_t* TRF_TrimmerBackEnd_t::GetLocationRecord(Country_t& country, unsigned long index) {
    auto location = std::make_unique<LocationRecord_t>();
    location->Init(mWorkArea, country.source, index);
    auto info = std::make_unique<InfoTableRecord_t>();
    info->Init(mWorkArea, country.source, *location, mLabels);
    // Asked before stripping, which removes the map infos this looks at.
    bool const needed = NeedLocation(*info);
    auto const present = country.locations.find(location->locationId);
    if (present != country.locations.end()) return present->second.get();
    info->StripUnneededMapLocs(mFileIds, mKept);
    location->info = info.get();
    AddToGroup(*info, needed);
    Push(*info);
    mInfos.push_back(std::move(info));
    LocationRecord_t* const kept = location.get();
    country.locations.emplace(location->locationId, std::move(location));
    return kept;
}

// Returns the kept road of this id, or reads it and queues the roads and the location it refers
// to. New info records are appended to roadInfos in the order found, and WriteTables writes them
// in that order, independently of the table's order.
RoadRecord_t* TRF_TrimmerBackEnd_t::GetRoadRecord(Country_t& country, unsigned long index) {
    auto road = std::make_unique<RoadRecord_t>();
    road->Init(mWorkArea, country.source, index);
    auto const present = country.roads.find(road->locationId);
    if (present != country.roads.end()) return present->second.get();
    auto info = std::make_unique<InfoTableRoadRecord_t>();
    info->Init(mWorkArea, country.source, *road, mLabels);
    road->info = info.get();
    country.roadInfos.push_back(info.get());
    Push(*info);
    mInfos.push_back(std::move(info));
    RoadRecord_t* const kept = road.get();
    country.roads.emplace(road->locationId, std::move(road));
    return kept;
}

// Works as GetRoadRecord does but queues no parent: CreateCountryTableList later keeps all areas
// of the country, and SetLocationIndices links the parents then.
AreaRecord_t* TRF_TrimmerBackEnd_t::GetAreaRecord(Country_t& country, unsigned long index) {
    auto area = std::make_unique<AreaRecord_t>();
    area->Init(mWorkArea, country.source, index);
    auto const present = country.areas.find(area->locationId);
    if (present != country.areas.end()) return present->second.get();
    auto info = std::make_unique<InfoTableAreaRecord_t>();
    info->Init(mWorkArea, country.source, *area, mLabels);
    area->info = info.get();
    country.areaInfos.push_back(info.get());
    mInfos.push_back(std::move(info));
    AreaRecord_t* const kept = area.get();
    country.areas.emplace(area->locationId, std::move(area));
    return kept;
}

// Fetches queued records until the stack is empty, storing each in the pointer of the record that
// asked for it. The fetches may queue more, so long chains of references grow this stack and not
// the call stack.
void TRF_TrimmerBackEnd_t::Resolve(Country_t& country) {
    while (!mStack.empty()) {
        // Copied out before the pop, because the fetches below push onto the same stack.
        DelayedOffsetTraversal const next = mStack.back();
        mStack.pop_back();
        // Exactly one owner must be set, since the kind has no meaning without it.
        Check((next.location == nullptr) != (next.road == nullptr),
              "Location offset record invalid while traversing offsets", __LINE__);
        if (next.location != nullptr) {
            InfoTableRecord_t& info = *next.location;
            switch (next.kind) {
                case 0: info.location = GetLocationRecord(country, next.index); break;
                case 1: info.secondLocation = GetLocationRecord(country, next.index); break;
                case 2: info.road = GetRoadRecord(country, next.index); break;
                default: info.area = GetAreaRecord(country, next.index); break;
            }
        } else {
            InfoTableRoadRecord_t& info = *next.road;
            switch (next.kind) {
                case 0: info.firstRoad = GetRoadRecord(country, next.index); break;
                case 1: info.secondRoad = GetRoadRecord(country, next.index); break;
                case 4: info.location = GetLocationRecord(country, next.index); break;
                default: info.parentRoad = GetRoadRecord(country, next.index); break;
            }
        }
    }
}

void TRF_TrimmerBackEnd_t::GetAllNeededRecords() {
    for (Country_t& country : mCountries) {
        for (unsigned long i = 0; i < country.source.tables[0].count; ++i) {
            GetNeededRecords(country, i);
            // The queued entries hold table indices but no country, so the stack must be emptied
            // before the next country's records are queued.
            Resolve(country);
            UpdateProgress(1);
        }
    }
}

// Finds the country by its stored source index, because sorting by code has moved it from that
// position in the list. Countries without an output record are passed over.
TRF_TrimmerBackEnd_t::Country_t& TRF_TrimmerBackEnd_t::FindNewCountryRec(unsigned long countryIndex) {
    for (Country_t& country : mCountries) {
        if (country.created != nullptr && country.source.index == countryIndex) return country;
    }
    Check(false, "Can't find country for loc info record in new country table", __LINE__);
    // Never reached, as the failed check throws; it satisfies the return type.
    return mCountries.front();
}

void TRF_TrimmerBackEnd_t::CreateCountryTableList() {
    mNewCountries.reserve(mCountries.size());
    for (Country_t& country : mCountries) {
        if (country.locations.empty()) continue;
        mNewCountries.push_back(country.source);
        // A country that keeps a point location keeps all its areas.
        if (country.areas.size() < country.source.tables[2].count) {
            for (unsigned long i = 0; i < country.source.tables[2].count; ++i) GetAreaRecord(country, i);
        }
    }
    // Pointers into the new table are taken once it has its final size. The same test in the same
    // order pairs the countries with their copies.
    std::size_t next = 0;
    for (Country_t& country : mCountries) {
        if (!country.locations.empty()) country.created = &mNewCountries[next++];
    }
}

// Gives the kept records their places in the new tables and stores the new counts. The numbers
// follow the containers' iteration order, in which WriteTables later writes the tables; the two
// must stay the same, or references would name wrong records.
void TRF_TrimmerBackEnd_t::SetLocationIndices() {
    for (Country_t& country : mCountries) {
        if (country.created == nullptr) continue;
        std::uint32_t n = 0;
        for (auto& [id, record] : country.locations) record->newIndex = n++;
        n = 0;
        for (auto& [id, record] : country.roads) record->newIndex = n++;
        n = 0;
        for (auto& [id, record] : country.areas) record->newIndex = n++;
        country.created->tables[0].count = static_cast<std::uint32_t>(country.locations.size());
        country.created->tables[1].count = static_cast<std::uint32_t>(country.roads.size());
        country.created->tables[2].count = static_cast<std::uint32_t>(country.areas.size());
    }
    // Area parents name their new index.
    for (Country_t& country : mCountries) {
        if (country.created == nullptr) continue;
        // A parent is an index into the source table, while the areas are kept by id. Rereading
        // the table gives the id at each index; the lookup relies on CreateCountryTableList having
        // kept all areas.
        std::vector<AreaRecord_t*> byIndex;
        for (unsigned long i = 0; i < country.source.tables[2].count; ++i) {
            AreaRecord_t probe;
            probe.Init(mWorkArea, country.source, i);
            byIndex.push_back(country.areas.at(probe.locationId).get());
        }
        for (InfoTableAreaRecord_t* info : country.areaInfos) {
            if ((info->flags & 0x02) == 0) continue;
            Check(info->parent < byIndex.size(), "Parent area out of range in area info record", __LINE__);
            info->parentArea = byIndex[info->parent];
        }
    }
}

void TRF_TrimmerBackEnd_t::WriteTables(TRF_Writer_t& writer, trf_pckd_trf_hdr_type& header) {
    // Comes before the labels are copied, because the areas it adds bring labels of their own.
    CreateCountryTableList();
    SetLocationIndices();

    header.Set(hdr::cLabelOffset, 4, writer.GetCurrentSize());
    // Info records store the labels' new offsets, which this copying sets, so the label section
    // has to come first.
    for (auto const& label : mLabels) label->CopyLabelTo(mWorkArea, header, writer);
    header.Set(hdr::cLabelSize, 4, writer.GetCurrentSize() - header.Get(hdr::cLabelOffset, 4));

    std::uint32_t const infoOffset = writer.GetCurrentSize();
    header.Set(hdr::cInfoOffset, 4, infoOffset);
    std::vector<bool> baseSet(mNewCountries.size(), false);
    // Records on no kept map need a map-table entry with id 0. It comes first in the table, so the
    // kept maps move up by one: two kept maps then make three entries.
    bool const groupZero = mGroups.count(0) != 0;
    unsigned long const mapCount = mKept.size() + (groupZero ? 1 : 0);
    std::vector<std::pair<unsigned long, std::uint32_t>> starts;  // Map id and start of each group.
    for (auto& [id, group] : mGroups) {
        starts.emplace_back(id, writer.GetCurrentSize() - infoOffset);
        for (InfoTableRecord_t* info : group) {
            Country_t& country = FindNewCountryRec(info->countryIndex);
            std::size_t const slot = static_cast<std::size_t>(country.created - mNewCountries.data());
            // The first info record written for a country sets its base. Positions only grow from
            // here, so later offsets cannot be negative: with a base of 120, a record at 500 is
            // stored as 380.
            if (!baseSet[slot]) {
                country.created->offsets[0] = writer.GetCurrentSize() - infoOffset;
                baseSet[slot] = true;
            }
            writer.WriteLocInfoRecord(*info, header, country.locations.size(), country.roads.size(),
                                      country.areas.size(), mapCount, groupZero);
        }
    }
    for (Country_t& country : mCountries) {
        if (country.created == nullptr || country.roadInfos.empty()) continue;
        country.created->offsets[1] = writer.GetCurrentSize() - infoOffset;
        for (InfoTableRoadRecord_t* info : country.roadInfos) {
            writer.WriteRoadInfoRecord(*info, country.locations.size(), country.roads.size(), header);
        }
    }
    for (Country_t& country : mCountries) {
        if (country.created == nullptr || country.areaInfos.empty()) continue;
        country.created->offsets[2] = writer.GetCurrentSize() - infoOffset;
        for (InfoTableAreaRecord_t* info : country.areaInfos)
            writer.WriteAreaInfoRecord(*info, header, *country.created);
    }
    std::uint32_t const infoSize = writer.GetCurrentSize() - infoOffset;
    header.Set(hdr::cInfoSize, 4, infoSize);

    // A country without road or area info records keeps its source base, which no record uses. From a larger source
    // it may not fit the new info section's width; it is then 0, so that a sound source always trims.
    std::uint32_t const baseBytes = TRF_Reader_t::GetRequiredBytes(infoSize);
    for (Country_t& country : mCountries) {
        if (country.created == nullptr) continue;
        bool const unused[3] = {false, country.roadInfos.empty(), country.areaInfos.empty()};
        // An info size of 50000 takes 2 bytes; an unused base of 70000 leaves 1 after the 16-bit
        // shift and becomes 0. Four bytes are left out because shifting a 32-bit value by 32 is
        // undefined.
        for (unsigned k = 1; k < 3; ++k)
            if (unused[k] && baseBytes < 4 && country.created->offsets[k] >> (8 * baseBytes) != 0)
                country.created->offsets[k] = 0;
    }

    // Offsets that outgrow the source's widths widen their field, and their records with it.
    for (Country_t& country : mCountries) {
        if (country.created == nullptr) continue;
        trf_cntry_tbl_rec_type& c = *country.created;
        // The largest offset from the base decides the width for a whole table. It can be found
        // only now that the info records have positions, and must be known before a table record
        // is written.
        std::uint64_t largest[3] = {0, 0, 0};
        for (auto const& [id, r] : country.locations) {
            largest[0] = std::max<std::uint64_t>(largest[0], r->info->recordLoc - infoOffset - c.offsets[0]);
        }
        for (auto const& [id, r] : country.roads) {
            largest[1] = std::max<std::uint64_t>(largest[1], r->info->recordLoc - infoOffset - c.offsets[1]);
        }
        for (auto const& [id, r] : country.areas) {
            largest[2] = std::max<std::uint64_t>(largest[2], r->info->recordLoc - infoOffset - c.offsets[2]);
        }
        for (unsigned k = 0; k < 3; ++k) {
            // Each kind has two bits holding its width minus 1. If roads have code 1, or 2 bytes,
            // and the largest offset is 70000, 3 bytes are needed: byte 0x04 becomes 0x08 and the
            // road record grows by 1. Widths are never reduced.
            std::uint32_t const width = ((c.byte >> (2 * k)) & 3u) + 1;
            std::uint32_t const needed = TRF_Reader_t::GetRequiredBytes(static_cast<unsigned long>(largest[k]));
            if (needed <= width) continue;
            c.byte = static_cast<std::uint8_t>((c.byte & ~(3u << (2 * k))) | (needed - 1) << (2 * k));
            // The record size is a 16-bit field, so growth is checked before the cast could cut it
            // off.
            Check(c.tables[k].record_size + (needed - width) <= 0xFFFF, "Record size too large", __LINE__);
            c.tables[k].record_size = static_cast<std::uint16_t>(c.tables[k].record_size + needed - width);
        }
    }

    std::uint32_t const dataOffset = writer.GetCurrentSize();
    header.Set(hdr::cDataOffset, 4, dataOffset);
    for (Country_t& country : mCountries) {
        if (country.created == nullptr) continue;
        trf_cntry_tbl_rec_type& c = *country.created;
        // Table offsets count from the start of the data section and are noted just before their
        // table is written; the country records that carry them follow later.
        c.tables[0].offset = writer.GetCurrentSize() - dataOffset;
        for (auto const& [id, r] : country.locations) writer.WriteLocationRecord(*r, c, header);
        c.tables[1].offset = writer.GetCurrentSize() - dataOffset;
        for (auto const& [id, r] : country.roads) writer.WriteRoadRecord(*r, c, header);
        c.tables[2].offset = writer.GetCurrentSize() - dataOffset;
        for (auto const& [id, r] : country.areas) writer.WriteAreaRecord(*r, c, header);
    }
    header.Set(hdr::cDataSize, 4, writer.GetCurrentSize() - dataOffset);

    // The width is taken from the section's full size because a map after the last group stores
    // that size as its start.
    auto const width = static_cast<unsigned char>(TRF_Reader_t::GetRequiredBytes(infoSize));
    std::uint32_t const mapOffset = writer.GetCurrentSize();
    header.Set(hdr::cMapOffset, 4, mapOffset);
    header.Set(hdr::cMapRecordSize, 2, width + 4u);
    std::size_t group = 0;
    // This and the loop below walk the groups in step with the kept ids. They need group 0 first
    // and the rest in the order of mKept; with any other order a group stays unmatched and the
    // check after the loop fails.
    if (groupZero) writer.WriteMapLocationRecord(0, starts[group++].second, width);
    for (unsigned long id : mKept) {
        if (group < starts.size() && starts[group].first == id) {
            writer.WriteMapLocationRecord(id, starts[group++].second, width);
        } else {
            // A kept map without records gets the next group's start, so its range is empty. With
            // maps 5, 7 and 9 kept and groups at 0 for 5 and 400 for 9, map 7 gets 400.
            writer.WriteMapLocationRecord(id, group < starts.size() ? starts[group].second : infoSize, width);
        }
    }
    Check(group == starts.size(), "Failed to write all map table records", __LINE__);
    header.Set(hdr::cMapSize, 4, writer.GetCurrentSize() - mapOffset);

    header.Set(hdr::cCountryRecordSize, 2, 0);
    std::uint32_t const countryOffset = writer.GetCurrentSize();
    header.Set(hdr::cCountryOffset, 4, countryOffset);
    std::uint32_t recordSize = 0;
    for (trf_cntry_tbl_rec_type const& c : mNewCountries) {
        std::uint32_t const size = writer.WriteCountryRecord(c, header);
        // Zero means that no record has been written yet. The header has room for one size, so the
        // first record sets it and the others must match.
        if (recordSize == 0) recordSize = size;
        Check(size == recordSize, "Country/Table record written with wrong size", __LINE__);
    }
    Check(recordSize <= 0xFFFF, "Country/Table record written with wrong size", __LINE__);
    header.Set(hdr::cCountryRecordSize, 2, recordSize);
    header.Set(hdr::cCountrySize, 4, writer.GetCurrentSize() - countryOffset);
}

// Drops the records together with the pointers to them, since the groups, the info lists and
// `created` refer to storage released here. It does nothing but clear, so Trim's handler may call
// it again after the normal call.
void TRF_TrimmerBackEnd_t::FreeTrimMemory() {
    for (Country_t& country : mCountries) {
        country.locations.clear();
        country.roads.clear();
        country.areas.clear();
        country.roadInfos.clear();
        country.areaInfos.clear();
        country.created = nullptr;
    }
    mGroups.clear();
    mInfos.clear();
    mNewCountries.clear();
    mStack.clear();
}

// Runs the whole trim. `kept` is changed for the caller: ids that the source lacks are removed.
// The output file is created only once a record is known to be needed, so an empty result leaves
// `path` untouched.
void TRF_TrimmerBackEnd_t::Trim(std::string const& path, std::vector<unsigned long>& kept, ProgressCallback_t callback,
                                void* context) {
    mCallback = callback;
    mContext = context;
    try {
        mCountries.clear();
        for (unsigned short i = 0; i < mWorkArea.values.country_count; ++i) {
            Country_t country;
            TRF_Reader_t::ReadCountryRec(mWorkArea, i, country.source);
            mCountries.push_back(std::move(country));
        }
        // The new country table inherits this order. The sort is stable, so countries with equal
        // codes stay in source order.
        std::stable_sort(mCountries.begin(), mCountries.end(),
                         [](Country_t const& a, Country_t const& b) { return Code(a.source) < Code(b.source); });
        InitProgressMeter();
        TRF_Reader_t::GetMapIdList(mWorkArea, mFileIds);
        std::erase_if(
            kept, [&](unsigned long id) { return std::find(mFileIds.begin(), mFileIds.end(), id) == mFileIds.end(); });
        mKept = kept;
        if (mKept.empty()) {
            mEmpty = true;
            UpdateProgress(0xFFFFFFFF);
            return;
        }
        GetAllNeededRecords();
        // Each kept location joins a group, so no groups means that no location was kept.
        if (mGroups.empty()) {
            mEmpty = true;
            UpdateProgress(0xFFFFFFFF);
            return;
        }
        mEmpty = false;
        TRF_Writer_t writer(path);
        trf_pckd_trf_hdr_type header;
        TRF_Reader_t::ReadHeader(mWorkArea, header);
        // Reserves the header's place, since the section offsets are taken from the size written
        // so far. The values become known in WriteTables, and the header is written again at the
        // end.
        writer.WriteHeader(header);
        WriteTables(writer, header);
        header.Set(hdr::cLength, 2, 73);
        // Keeps the source's low seven flag bits and sets the lowest two: 0x1C4 becomes 0x44 and
        // then 0x47.
        header.Set(hdr::cFlags, 4, (header.Get(hdr::cFlags, 4) & 0x7F) | 3);
        writer.WriteHeader(header);
        // Called explicitly because a failed flush raises here, whereas the writer's destructor
        // would pass over it in silence.
        writer.Close();
        FreeTrimMemory();
        UpdateProgress(0xFFFFFFFF);
    } catch (...) {
        FreeTrimMemory();
        throw;
    }
}

}  // namespace trf
