#pragma once

#include <string>
#include <vector>

#include "GEO_Position.h"
#include "VDB_Stored.h"

namespace vdb {

// The details of a geocache. They are carried and never interpreted, so they go by type and place.
// Documents have them from data version 111 on, with the texts in whatever encoding the stream is set to.
struct GeocacheData_t {
    using OptionalText_t = glo::Optional_t<std::wstring>;

    struct Person_t {
        std::wstring text1;
        std::wstring text2;
    };

    struct Text_t {
        std::wstring text1;
        std::wstring text2;
    };

    struct Description_t {
        std::wstring text;
        bool flag = false;
    };

    struct TravelBug_t {
        OptionalText_t optText;
        std::wstring text1;
        std::wstring text2;
    };

    struct Log_t {
        OptionalText_t optText1;
        OptionalText_t optText2;
        std::vector<Person_t> persons;
        std::vector<Text_t> texts;
        std::vector<geo::Position_t> positions;
        OptionalText_t optText3;
    };

    void Write(doc::Output_t& out) const;
    void Read(doc::Input_t& in);

    OptionalText_t optText1;
    OptionalText_t optText2;
    std::vector<Person_t> persons;
    OptionalText_t optText3;
    OptionalText_t optText4;
    OptionalText_t optText5;
    OptionalText_t optText6;
    OptionalText_t optText7;
    OptionalText_t optText8;
    std::vector<Description_t> descriptions1;
    std::vector<Description_t> descriptions2;
    OptionalText_t optText9;
    std::vector<std::vector<Log_t>> logGroups;
    std::vector<std::vector<TravelBug_t>> travelBugGroups;
    std::wstring text1;
    std::wstring text2;
    std::wstring text3;
};

}  // namespace vdb
