// Reads a VPI file as a receiver would. It shares no code with the writer, and throws std::runtime_error at any size
// that does not add up, constant that is off, record out of its place, or point outside its area.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "Test_Bytes.h"

namespace test {

// Texts stay in the file's code page.
struct Vpi_t {
    struct Alert_t {
        bool operator==(Alert_t const&) const = default;

        int metres;
        int centimetresPerSecond;
        int trigger;
        int sound;
    };

    struct Point_t {
        double Latitude() const { return latitude * 180.0 / 0x1p31; }
        double Longitude() const { return longitude * 180.0 / 0x1p31; }

        std::int32_t latitude = 0;
        std::int32_t longitude = 0;
        std::string name;
        std::optional<int> category;
        std::optional<int> symbol;
        std::optional<Alert_t> alert;
        std::string comment;
        std::map<std::string, std::string> address;                 // "city", "country", "state", "postal", "street"
        std::optional<std::map<std::string, std::string>> contact;  // "phone", "phone2", "fax", "email"
        std::vector<Bytes_t> images;
        std::optional<std::string> description;
    };

    struct Symbol_t {
        int rows;
        int columns;
        int depth;
        Bytes_t pixels;
        Bytes_t colours;
    };

    struct Sound_t {
        bool isMp3;
        Bytes_t clip;
    };

    struct Group_t {
        Point_t const& Point(std::string const& pointName) const;

        std::string name;
        std::vector<Point_t> points;  // In the file's order.
        int areaCount = 0;
        std::map<int, std::string> categories;
        std::map<int, Symbol_t> symbols;
        std::map<int, Sound_t> sounds;
    };

    // "group: point point; group: point"
    std::string Outline() const;

    std::uint32_t created = 0;
    int codePage = 0;
    std::vector<Group_t> groups;
};

Vpi_t DecodeVpi(Bytes_t const& file);

std::ostream& operator<<(std::ostream& out, Vpi_t::Alert_t const& alert);

}  // namespace test
