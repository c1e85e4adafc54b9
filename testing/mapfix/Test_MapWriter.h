// A writer of whole maps from a declarative model, following docs/map-format.md. It shares no code with the map
// reader: tests build a model, write it, and check what the reader finds against a linear scan of the model.
//
//     test::MapModel_t model = test::GridModel(7);
//     auto const files = test::WriteMap(model);        // ".TRE", ".RGN", ".LBL"
//     auto const vmp = test::PackVmp(files.subfiles);  // the same map in one file
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "Test_Bytes.h"
#include "Test_Deltas.h"
#include "Test_ShapeWriter.h"

namespace test {

struct Box_t {
    std::int32_t north = 0;
    std::int32_t east = 0;
    std::int32_t south = 0;
    std::int32_t west = 0;
    bool operator==(Box_t const&) const = default;
};

// A line or an area. Its points after the first differ from it by multiples of its level's unit.
struct MapShape_t {
    std::uint8_t type = 0;
    bool oneWay = false;
    std::string label;                    // Empty: no label.
    std::optional<std::uint32_t> linkId;  // In place of the label.
    std::vector<Point_t> points;
    DeltaOptions_t coding;  // Its resolution is the level's; the writer sets it.
    // A refinement of the points at the lowest level number: 1 delta (steps in units of the finer resolution),
    // 2 n-bit (refinements of the map's extra bits).
    int refinement = 0;
    std::vector<Point_t> refinements;
};

// A point: its position is the subdivision's centre plus the differences in level units, refined at the lowest
// level number by the map's extra bits (longitude, then latitude, n + 1 bits each).
struct MapPoint_t {
    std::uint8_t type = 0;
    std::uint8_t subtype = 0;  // 0 to 63; a subtype byte follows when it is not 0 or `subtypeByte`.
    bool subtypeByte = false;
    std::string label;
    std::optional<std::uint32_t> details;  // A point-details offset in place of the label.
    std::int16_t lonDiff = 0;
    std::int16_t latDiff = 0;
    Point_t refinement;  // lat, lon
};

// A class block of an extended feature: its kind (1 a light, 0x13 a land survey position), flags and payload.
struct ClassBlock_t {
    std::uint8_t kind = 0;
    std::uint8_t flags = 0;
    Bytes_t payload;
};

// An extended point, line or area. A point has one position; the points of a line or an area after the first differ
// from it by multiples of its level's unit.
struct ExtendedFeature_t {
    std::uint16_t type = 0;
    std::uint8_t subtype = 0;  // 0 to 31.
    std::string label;
    std::vector<Point_t> points;
    DeltaOptions_t coding;          // Its resolution is the level's and its data announced; the writer sets them.
    std::map<int, Bytes_t> fields;  // Local fields by number: the bytes of a fixed field, the data of a variable one.
    int maskBytes = 0;              // Of the presence mask, 1 to 4, or more if it needs them.
    std::optional<ClassBlock_t> classBlock;
    std::optional<AuxGeometry_t> huffman;  // Coded with the model's geometry code in place of the delta stream.
};

// The local fields that the features of a kind can carry (RGN group values 5 to 7).
struct LocalFields_t {
    std::uint32_t defined = 0;  // Bits 0 to 28.
    bool presenceMask = false;
    std::map<int, int> codes;  // Of the defined fields by number: 0 to 2 for 1 to 3 bytes, 3 variable; missing 0.
};

// Payloads of class blocks and the data of alias blocks, as docs/map-format.md and the alias block lay them out.
struct LandSurvey_t {
    std::uint16_t reference = 0;
    int meridian = 0, townshipDirection = 0, townshipFraction = 0, township = 0;
    int rangeDirection = 0, rangeFraction = 0, range = 0, section = 0;
};
Bytes_t LandSurveyPayload(LandSurvey_t const& survey, bool wideSection);
Bytes_t LightPayload(std::vector<Bytes_t> const& sectors, std::vector<Bytes_t> const& flashes);  // 8 bytes each.
struct AliasEntry_t {
    std::uint32_t label = 0;  // 22 bits.
    int kind = 0;             // 0 to 3.
    int language = 0;         // 0 to 63.
    bool typed = false;
    bool last = false;
};
// The data of an alias block: a header byte (the own label's language, bit 6 when entries follow), the entries.
Bytes_t AliasBlock(int language, std::vector<AliasEntry_t> const& entries);

struct MapSubdivision_t {
    int level = 0;
    Point_t centre;
    Box_t box;
    std::vector<MapShape_t> lines;
    std::vector<MapShape_t> areas;
    std::vector<MapPoint_t> indexedPoints;  // Numbers 1 to n; only type, label and position.
    std::vector<MapPoint_t> points;         // Numbers n + 1 on.
    int firstChild = 0;                     // Numbers of its children, which lie at the next lower present level.
    int children = 0;
    std::optional<std::uint32_t> regionBits;  // An extended record; only the last subdivisions may have one.
    struct RoadReference_t {
        std::uint32_t nodeBlock = 0;
        std::uint16_t link = 0, line = 0;
    };
    std::vector<RoadReference_t> roadReferences;
    // Extended features: only a subdivision with an extended record may have them.
    std::vector<ExtendedFeature_t> extendedAreas, extendedLines, extendedPoints;
};

// A text entity of the LBL text table: plain, or coded with the map's Huffman table 0.
struct TextEntity_t {
    std::uint8_t kind = 0;
    std::string text;
    bool compressed = false;
    int lengthWidth = 1;     // Of the unpacked length, 1 to 4.
    bool tableByte = false;  // Names table 0 in a byte of its own.
};

// A variant of a text list: its key and its text, stored in the text table.
struct TextVariant_t {
    std::uint8_t key = 0;
    std::string text;
    bool compressed = false;
};

// A country, state or city of the LBL place tables. Copies in several languages lie together: language position 0
// is a lone record, 1, 2 and 3 the first, a middle and the last copy.
struct MapPlace_t {
    std::string label;
    std::uint8_t language = 0;
    std::uint16_t country = 0;  // A state's.
    std::uint16_t region = 0;   // A city's: a state, or a country with bit 14.
    std::optional<std::uint32_t> namingPoint;
};

// A point-details record of the LBL.
struct MapDetails_t {
    std::string name, street;  // Labels.
    std::uint32_t city = 0xFFFFFFFF, postcode = 0xFFFFFFFF, brand = 0xFFFFFFFF, exit = 0xFFFFFFFF;
    std::string houseNumber, trailing, phone;
    struct Entry_t {
        Point_t at;
        std::uint32_t word = 0;  // Bits 0-21 a reference, 22 a flag, 23-24 a code.
    };
    std::vector<Entry_t> entryPoints;
};

struct ExitService_t {
    std::string label;
    std::array<std::uint8_t, 3> bytes{};
    bool last = false;
};

// A postcode of a postcode-finder record: its trailing characters (6-bit label codes), its position (multiples of
// 256) and its extended block. The first item holds the fields the section's flags name, then its bytes.
struct FinderPostcode_t {
    std::vector<std::uint8_t> trailing;  // As many codes as the section's character count.
    Point_t at;
    std::uint32_t first = 0, second = 0;  // 22-bit references.
    Point_t step;                         // Multiples of 256.
    std::vector<Bytes_t> items{{}};       // None needs an item count (flags bit 12).
    int lengthBytes = 0;                  // Of each item's length, 1 to 4, or more if it needs them.
};

// A postcode-finder record: up to 256 postcodes of one postcode record (from 1).
struct PostcodeFinder_t {
    bool flag = false;
    std::uint32_t postcode = 1;
    bool ownSigns = false;  // Each step has its sign bit even where all share one.
    std::vector<FinderPostcode_t> postcodes;
};

// A record of the Japanese address tables. A prefecture or a prefecture-city names its first child, or with
// `shares` the record of its own level whose children it shares, and lists its children's places (from 0) in the
// order of their first names.
struct JapanRecord_t {
    std::string first, second;
    std::uint32_t child = 0;
    std::optional<std::uint32_t> shares;
    std::vector<std::uint32_t> sortList;
};
struct HousingArea_t {
    std::string first, second;
    std::optional<std::int32_t> first24, second24;  // Signed 24-bit coordinates.
};
// The tables at LBL 236, 250 and 264 and the sort lists at 346 and 360 (read from a header length of 374). Flags as
// the tables have them: the writer leaves out the fields they say are absent; bits 3-5 of the upper levels give the
// width of the sort-list start.
struct JapanTables_t {
    std::vector<JapanRecord_t> prefectures, cities;
    std::vector<HousingArea_t> areas;
    std::array<std::uint32_t, 3> flags{2u << 3, 2u << 3, 0};
};

// Three prefectures, the second sharing the first one's cities; five cities stored by their second names, with sort
// lists by their first names; eight housing areas: Osaka has cities 1 to 3, Nara 4 and 5, whose areas are 1-2, 3,
// 4-5, 6 and 7-8. Written from a header length of 374.
JapanTables_t SampleJapanTables();

struct MapLevel_t {
    int level = 0;
    int bits = 24;
    bool inherited = false;  // Not searched.
};

struct MapModel_t {
    std::string name = "00000100";
    std::uint32_t id = 0x100;  // TRE 116.
    Box_t box{0x100000 * 256, 0x080000 * 256, 0x0F0000 * 256, 0x070000 * 256};
    std::vector<MapLevel_t> levels;              // Highest level first.
    std::vector<MapSubdivision_t> subdivisions;  // By number from 1: the highest level's first.
    int extraBits = 0;                           // Extra resolution at the lowest level number, 0 to 7.
    int labelShift = 0;
    int labelCoding = 0;                   // 0 plain, 1 Huffman-coded.
    std::vector<std::string> extraLabels;  // Written though no feature names them.
    std::uint16_t codePage = 1252;
    std::uint16_t treLength = 202;
    std::uint16_t rgnLength = 125;
    std::uint16_t lblLength = 236;
    std::uint32_t levelKey = 0;  // Scrambles the level table.
    std::uint32_t mapFlags = 0;  // TRE 63.
    std::uint16_t dateWord = 0;  // TRE 67.
    std::uint16_t series = 0;    // TRE 69.
    bool fixedDate = false;      // Created on 2 February 2001, series 11.
    struct ExitRoad_t {
        std::string label;
        std::uint32_t firstExit = 0;
    };
    std::vector<ExitRoad_t> exitRoads;
    std::uint32_t exits = 0;                              // The total number of exits.
    std::vector<std::vector<TextEntity_t>> textEntities;  // Lists of entities.
    int countWidth = 1;                                   // Of a list's entity count, 1 to 4.
    int textShift = 0;
    std::vector<std::vector<TextVariant_t>> textLists;
    std::vector<MapPlace_t> countries;
    std::vector<MapPlace_t> states;
    std::vector<MapPlace_t> cities;
    // Type lists of the features at each level; with region information also records by region bit (taken from
    // the single bit of each subdivision's region bits), and extended subdivision flags bit 10.
    bool typeLists = false;
    bool regionInformation = false;
    bool emptyPointList = false;     // A point type list that is there and holds no record.
    bool walkExtendedPoints = true;  // Extended subdivision flags bit 2, where the map has extended points.
    bool cityNamingPoints = true;    // Else the city records leave the naming point out (city flags bit 31).
    std::vector<std::string> postcodes;
    std::vector<MapDetails_t> details;
    int detailsShift = 0;
    std::uint32_t detailsFlags = 0;  // LBL 96: bit 13 names cities by their points' details.
    std::vector<ExitService_t> exitServices;
    std::vector<Bytes_t> chartMetadata;  // Records of one size.
    // The postcode-finder section (LBL 334, read from a header length of 346): flags bits 3-5 and 8-13, and the
    // number of the map's Huffman table (1 to 7) that codes the record counts and the steps. Tables between the
    // label table and it repeat it.
    std::vector<PostcodeFinder_t> postcodeFinders;
    // Extended features: the local fields of areas, lines and points, the default alias type (points group value 3)
    // and further RGN flags (bits 1-4 announce Huffman-coded geometry).
    std::array<LocalFields_t, 3> localFields;
    std::uint8_t defaultAliasType = 0;
    std::uint32_t rgnFlags = 0;
    std::uint32_t finderFlags = 0;
    int finderTable = 1;
    // The table of Huffman-coded extended geometry, number (RGN flags bits 1-4) − 1, behind the tables above; tables
    // between them repeat it.
    std::optional<HuffmanCode_t> geometryCode;
    JapanTables_t japan;
};

struct WrittenMap_t {
    std::map<std::string, Bytes_t> subfiles;      // By extension.
    std::map<std::string, std::uint32_t> labels;  // The label offset of each text.
    std::vector<std::uint32_t> textReferences;    // Of each list of text entities.
    std::vector<std::uint32_t> textListOffsets;   // In the LBL subfile.
    std::vector<std::vector<std::uint32_t>> variantReferences;
    std::vector<std::vector<std::uint16_t>> variantSizes;          // Compressed sizes; 0 plain.
    std::vector<std::pair<std::uint32_t, std::uint32_t>> records;  // RGN position and size of each feature record.
    std::vector<std::uint32_t> detailsReferences;
    std::vector<std::uint32_t> finderOffsets;    // Of each postcode-finder record in its section.
    std::uint32_t finderSection = 0;             // Of the section in the LBL subfile.
    std::array<std::uint32_t, 5> japanTables{};  // Prefectures, cities, areas and the two sort sections in the LBL.
};

WrittenMap_t WriteMap(MapModel_t const& model);

// Where a point of the subdivision lies, as the model has it.
Point_t PositionOf(MapModel_t const& model, MapSubdivision_t const& subdivision, MapPoint_t const& point);

// The number of a subdivision's level entry in the model.
MapLevel_t const& LevelOf(MapModel_t const& model, MapSubdivision_t const& subdivision);

// A map over a real subdivision tree: levels 3 (18 bits), 2 (20 bits, inherited) and 0 (24 bits), a gap at 1; one
// subdivision at the top, four below it and sixteen at the bottom, each with seeded lines, areas, indexed and
// ordinary points. The bottom subdivisions have region bits 1 << (number % 4); the map has 2 extra bits, type
// lists and region information.
MapModel_t GridModel(std::uint32_t seed, int shapesPerSubdivision = 3);

// The grid model of seed 7, one shape a subdivision, with exit roads, their services, text entities and chart
// records.
MapModel_t PlacesModel();

// Seeded extended areas (types 0x301 to 0x304), lines (0x201 to 0x204) and points (0x110 to 0x115), with subtypes,
// in every subdivision that has an extended record.
void AddExtendedFeatures(MapModel_t& model, std::uint32_t seed);

}  // namespace test
