// A writer of search-index files from a declarative model, following docs/map-format.md ("Search index"). It shares
// no code with the index reader. A model holds each section's flags word and its records as the file stores them;
// the writer lays the fields out by the flags, sizes every record-number field by the count it addresses, and puts
// each label text once into the labels section behind an empty label at offset 0.
//
//     test::IndexModel_t model = test::FamilyIndex();   // 3 maps, 2 countries and a zone, namesakes across maps
//     test::WrittenIndex_t const index = test::WriteIndex(model);
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "Test_Bytes.h"

namespace test {

// A section of records of one kind with its flags word. Without a record size the writer takes the layout's.
template <typename Record>
struct IndexSection_t {
    std::uint32_t flags = 0;
    std::vector<Record> records;
    std::optional<std::uint32_t> recordSize;
};

// Postcode finders and their places, bit-packed: record sizes in bits.
struct IxFinder_t {
    std::uint32_t place = 0;  // 0-based.
    std::uint32_t code = 0;
    std::string label;
    std::uint32_t extra = 0;
};
struct IxFinderPlace_t {
    std::uint32_t map = 0, index = 0, region = 0;
};

// The land survey: five levels of bit-packed records, each a list of (value, bits) fields as stored, behind the
// block of their descriptors. Each level's flags and record size (bits; default the widest record) are its own.
struct IxSurveyLevel_t {
    std::uint32_t flags = 0;
    std::optional<std::uint32_t> recordSize;
    std::vector<std::vector<std::pair<std::uint32_t, int>>> records;
    std::optional<std::uint32_t> count;  // In place of the number of records.
};
struct IxSurvey_t {
    std::array<IxSurveyLevel_t, 5> levels;  // States, townships, ranges, sections, objects.
    std::optional<std::uint16_t> length;    // Of the block, in place of 72.
    int descriptors = 5;                    // Written into the block.
};

// The Japanese address table: a level record per level (its field widths as the two width words store them) and
// the level's bit-packed entries as (value, bits) fields in order.
struct IxJapanLevel_t {
    std::uint32_t widthsA = 0, widthsB = 0;
    std::optional<std::uint32_t> bits;  // Of an entry; default the widest.
    std::vector<std::vector<std::pair<std::uint32_t, int>>> entries;
};
struct IxJapan_t {
    std::uint32_t flags = 0;  // Bits 0-2: 0 collated, 1 natural compare.
    std::uint32_t recordSize = 20;
    std::vector<IxJapanLevel_t> levels;
};

// The phone numbers: bit-packed records of (value, bits) fields as stored (record bits: the given or the widest),
// and their index, whose entries of `indexSize` bytes name records from 1 (0 for none).
struct IxPhones_t {
    std::uint32_t flags = 0;
    std::optional<std::uint32_t> bits;
    std::vector<std::vector<std::pair<std::uint32_t, int>>> records;
    std::vector<std::uint32_t> index;
    std::uint32_t indexSize = 1;
    std::uint32_t indexWord = 0;  // The descriptor's last word.
};

// A label of the index's labels section, by text; a map label id where the record names one.
struct IxCountry_t {
    std::uint32_t map = 0, id = 0;
    std::string label;
};
struct IxState_t {
    std::uint32_t map = 0, id = 0, country = 0;
    std::string label;
};
struct IxRegionByName_t {
    std::uint32_t map = 0, id = 0, country = 0;  // `country` is written for states by name only.
    std::uint32_t mapLabel = 0;
};
// A spelled country or state: the values of every field the flags may ask for.
struct IxSpelled_t {
    std::uint32_t firstByName = 0;
    std::string label;
    std::uint32_t firstLocality = 0;  // For a spelling that is not the name holder: the holder's record.
    std::uint32_t firstCity = 0;
    std::uint32_t firstState = 0;  // Countries only.
    std::uint32_t accelStart = 0;
    std::uint32_t accelFlags = 0;
    std::uint8_t languageByte = 0;  // Bit 7 name holder, bit 6 default name, bits 0-5 the language.
    std::uint32_t firstFinder = 0;
    std::uint32_t secondLocality = 0;  // Countries only.
    std::uint32_t addressFormat = 0;   // States only.
};
struct IxCity_t {
    std::uint32_t map = 0;
    std::uint32_t index = 0;        // Map-local, with the index flag in its top bit where the flags say.
    std::uint32_t labelOffset = 0;  // 24 bits; bit 23 marks a run's first record.
    std::uint32_t field16 = 0;
    std::string label;
    std::uint32_t firstLocality = 0;  // Or the primary city of a city that is not primary.
    std::uint32_t blockOffset = 0;    // Likewise, without first localities.
    std::uint32_t spelled = 0;
    std::uint8_t flagByte = 0x80;
    std::uint32_t addressFormat = 0;
    int block = -1;  // Of the model's city blocks: its offset replaces `blockOffset`.
};
// A city's block of the city localities: entries of `width` bits, least significant bit first, padded to a byte.
struct IxCityBlock_t {
    int width = 1;
    std::vector<std::uint32_t> entries;
};
// A record of the street locality index or the feature index: a prefix of the section's prefix length (flags bits
// 8-15) and the number of the first street or feature whose name starts with it. A sparse index leaves prefixes out.
struct IxNameIndex_t {
    std::string prefix;
    std::uint32_t first = 0;
};
struct IxPostcode_t {
    std::uint32_t map = 0, id = 0;
    std::string label;
};
// A street, or a locality in the full form; a locality in the reference form stores `reference` alone.
struct IxStreet_t {
    std::uint32_t map = 0;
    std::uint32_t labelOffset = 0;
    std::string label;
    std::uint32_t prefix = 0;
    std::uint32_t parts = 0;  // The name-part value as stored.
    std::optional<std::uint32_t> reference;
};
struct IxFeature_t {
    std::uint32_t map = 0;
    std::uint32_t point = 0;     // As stored: 3 or 4 bytes.
    std::uint32_t mapLabel = 0;  // As stored.
    std::uint32_t city = 0;
    std::string label;
    std::uint8_t languageByte = 0;
    std::uint32_t next = 0;
    std::uint32_t extra = 0;
};
struct IxFeatureExtra_t {
    std::uint32_t mapLabel = 0;
    std::uint8_t languageByte = 0;
};
struct IxFeatureHeader_t {
    std::uint8_t type = 0;
    std::uint32_t firstGroup = 0;
};
struct IxFeatureGroup_t {
    std::uint8_t subtype = 0;
    std::uint32_t reference = 0;  // Mark and feature number, as stored.
};
// A subclass of the features by name: its key (a type code with a subtype in its low 5 bits) and its list of the
// name duplicates, feature numbers as stored (with the run mark in the top bit of the record).
struct IxSubclass_t {
    std::uint16_t key = 0;
    std::vector<std::uint32_t> features;
};
struct IxPair_t {
    std::uint32_t first = 0, second = 0;  // Zone number and spelled country; or the two words of a format.
};

// An accelerator entry: a name prefix and the first record whose name starts with it.
struct IxAccelEntry_t {
    std::string prefix;
    std::uint32_t record = 0;
};
// A run of entries in one layout word: bit 0 entries, bits 1-2 record-number bytes − 1, bits 3-7 entry size − 2,
// bits 8-11 prefix length − 1.
struct IxAccelBlock_t {
    std::uint16_t layout = 0;
    std::vector<IxAccelEntry_t> entries;
};
// An accelerator table: an entry table (flags bit 0) of one block, or a table of region blocks (flags bit 15)
// whose second word precedes its blocks, laid end to end.
struct IxAccelTable_t {
    std::uint16_t flags = 0;
    std::uint16_t second = 0;
    std::vector<IxAccelBlock_t> blocks;
    int lengthWidth = 0;  // Of its vs length, 0 for the shortest.
};

// A street-token section (prefixes or suffixes): records as stored, and its second block.
struct IxTokens_t {
    std::uint32_t flags = 0;
    std::uint16_t recordSize = 0;
    Bytes_t records;
    Bytes_t second;
};

enum class IndexLabels_t { plain, huffman, none };

struct IndexModel_t {
    std::uint16_t headerLength = 680;
    std::uint16_t version = 1;
    std::uint16_t codePage = 1252;
    std::uint16_t sortId = 1, secondSortId = 0;
    IndexLabels_t labels = IndexLabels_t::plain;
    std::vector<std::string> extraLabels;  // Written though no record names them.
    std::vector<std::uint32_t> maps;       // Map ids, ascending.
    // Maps flags: bit 0 the map records name each map's record-number blocks, which the writer then writes (the
    // map's records of each section, for the trimmers); bit 1 the index's second form (Version2()).
    std::uint32_t mapsFlags = 0;
    bool secondBlocks = false;  // Map records of 12 bytes, with a second block each.
    IndexSection_t<IxCountry_t> countries;
    IndexSection_t<IxState_t> states;
    IndexSection_t<IxRegionByName_t> countriesByName, statesByName;
    IndexSection_t<IxSpelled_t> spelledCountries, spelledStates;
    IndexSection_t<IxCity_t> cities;
    IndexSection_t<IxPostcode_t> postcodes;
    IndexSection_t<IxStreet_t> streets, cityLocalities, stateLocalities, countryLocalities;
    std::vector<IxCityBlock_t> cityBlocks;      // In place of the city localities' records when not empty.
    IndexSection_t<IxNameIndex_t> streetIndex;  // Flags bits 8-15: the prefix length.
    IndexSection_t<IxNameIndex_t> featureIndex;
    IndexSection_t<IxFeature_t> features;
    IndexSection_t<IxFeatureExtra_t> featureExtras;
    IndexSection_t<IxFeatureHeader_t> featureHeaders;
    std::vector<IxFeatureGroup_t> featureGroups;
    // The features by name, flags bits 0-1 the bytes of a list position − 1, closed by a record of key 0xFFFF; their
    // lists in the name duplicates, whose flags bits 0-1 give the bytes of a feature number − 1.
    IndexSection_t<IxSubclass_t> subclasses;
    std::uint32_t duplicatesFlags = 0;
    IndexSection_t<std::uint32_t> countryCities, countryStates, stateCities;  // Record size: the field's width.
    IndexSection_t<IxPair_t> zones, addressFormats;
    IndexSection_t<IxFinder_t> finders;  // Bit-packed sections: the writer gives record sizes in bits.
    IndexSection_t<IxFinderPlace_t> finderPlaces;
    IndexSection_t<std::uint32_t> stateFinders, countryFinders;  // Record size: the bits of the field.
    std::vector<IxAccelTable_t> accelerators;                    // Numbered from 1.
    // The feature-type lists of descriptors 43, 57, 71, 470 and 484: records as stored, the type first (and the
    // subtype last in the third and fourth).
    std::array<IndexSection_t<Bytes_t>, 5> typeLists;
    std::array<IxTokens_t, 2> tokens;  // Prefixes, suffixes; written when they hold bytes.
    std::optional<IxSurvey_t> survey;
    std::optional<IxJapan_t> japan;
    std::optional<IxPhones_t> phones;
    std::string delimiters;  // Empty: none.
    std::uint32_t rangeEnd = 0;
    std::uint32_t word616 = 0;
};

struct WrittenIndex_t {
    Bytes_t bytes;
    std::map<std::string, std::uint32_t> labels;  // The label reference of each text; "" is 0.
    std::uint32_t Label(std::string const& text) const { return labels.at(text); }
};

WrittenIndex_t WriteIndex(IndexModel_t const& model);

// The bytes of one accelerator entry in a layout.
int AccelEntrySize(std::uint16_t layout);

// The bytes of a record-number field of a section of `count` records.
int BytesFor(std::uint64_t count);

// A family of 3 maps with 2 countries and a zone of both, states, cities with namesakes across maps and states,
// streets with their localities and features: every section filled, labels plain.
IndexModel_t FamilyIndex();

// The family index with a land survey of two states (with labels, or without), three townships, four ranges (the
// first and third without sections), two sections and three objects in the family's three maps: a map field of
// 2 bits and local ids of 4 bits (objects flags 3); first-child fields of 2 bits for the townships, 3 for the ranges,
// 2 for the sections and 2 for the objects.
IndexModel_t SurveyedIndex(bool labels);

// The family index in its second form: one region level (countries alone), accelerators in region blocks, and
// city localities in per-city bit-packed blocks over the country localities.
IndexModel_t Version2Index();

// Family indexes of the second form as a trimmer takes them: record-number blocks, the region level of countries or
// of states, spelled regions with a name-flags byte, postcode-finder entries and (countries) second localities,
// city localities as references into the region's localities, the features of type group 1 and 2, and two
// Japanese address levels whose housing areas link forward. The country index has an alias spelling, "Albe" of
// "Alba", and a zone of both countries; the state index has address formats.
IndexModel_t Version2CountrySource();
IndexModel_t Version2StateSource();

// The model without its labels section: every record names its map's label instead.
void DropIndexLabels(IndexModel_t& model);

}  // namespace test
