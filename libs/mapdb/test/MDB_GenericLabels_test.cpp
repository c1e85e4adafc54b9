/*
 * Looks up default names for map objects by type and subtype, first directly and then through the
 * dispatcher that asks a user callback before falling back to them. The callback is built over a
 * small record that scripts its answer and counts its calls, so the tests can tell whether it was
 * consulted. Texts, code pages, buffer termination and passing on of exceptions are checked. Icon
 * prefixes and the in-place text hooks follow at the end.
 */
#include <cstring>
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

#include "GLO_Encoding.h"
#include "core/MDB_WorkArea.h"
#include "labels/MDB_GenericLabels.h"

namespace {

TEST(GenericLabels, FirstTheSubtypeThenSubtypeZeroThenTheFallback) {
    // 0x89 with subtype 0x05 has a label of its own, while subtype 0x10 ends at "Unknown Area".
    // Point 0x16 with 0x17 gets the "Navaid" of subtype zero. Lines without a match give an empty
    // string, not null.
    struct {
        char kind;
        std::uint16_t type;
        std::uint8_t subtype;
        char const* label;
    } const cases[] = {
        {'a', 0x89, 0x05, "Shopping Center"},
        {'a', 0x89, 0x10, "Unknown Area"},
        {'a', 0x4A, 0x00, "Unknown Area"},
        {'a', 0x4A, 0x33, "Unknown Area"},
        {'a', 0x8B, 0x07, "Lake"},
        {'a', 0x87, 0x04, "Fishing Chart"},
        {'l', 0x21, 0x00, ""},
        {'l', 0x49, 0x07, ""},
        {'l', 0x48, 0x0E, "Road"},
        {'l', 0x00, 0x00, "Road"},
        {'l', 0x48, 0x07, "Ramp"},
        {'p', 0x16, 0x05, "Daybeacon"},
        {'p', 0x16, 0x00, "Navaid"},
        {'p', 0x16, 0x17, "Navaid"},
        {'p', 0x17, 0x01, "Horn"},
        {'p', 0x18, 0x02, "Radio Beacon"},
        {'p', 0x19, 0x03, "Racon"},
        {'p', 0x1A, 0x0E, "Unlit Navaid"},
        {'p', 0x1B, 0x0F, "Lighted Navaid"},
        {'p', 0x1B, 0x16, "Lighted Navaid"},
        {'p', 0x101, 0x01, "Light"},
        {'p', 0x101, 0x0B, "Light"},
        {'p', 0x2F, 0x0B, "Parking"},
        {'p', 0x110, 0x0B, "Parking"},
        {'p', 0x2F, 0x00, "Unknown"},
        {'p', 0x1C, 0x01, "Visible Wreck"},
    };
    for (auto const& c : cases) {
        // The subtype is widened to int because an 8-bit value would be streamed as a character.
        SCOPED_TRACE(testing::Message() << c.kind << std::hex << c.type << "/" << int{c.subtype});
        char const* const label = c.kind == 'a'   ? mdb_get_generic_area_lbl(c.type, c.subtype)
                                  : c.kind == 'l' ? mdb_get_generic_line_lbl(c.type, c.subtype)
                                                  : mdb_get_generic_pnt_lbl(c.type, c.subtype, nullptr);
        ASSERT_NE(label, nullptr);
        EXPECT_STREQ(label, c.label);
    }
}

TEST(GenericLabels, OneRowOnePointer) {
    // Compares addresses, not texts: a type without a subtype and a type with one can lead to the
    // same row.
    EXPECT_EQ(mdb_get_generic_area_lbl(0x04, 0), mdb_get_generic_area_lbl(0x89, 0x01));
    EXPECT_EQ(mdb_get_generic_line_lbl(0x48, 0x0E), mdb_get_generic_line_lbl(0x01, 0));
    // Rows that share a text are rows of their own.
    EXPECT_STREQ(mdb_get_generic_area_lbl(0x87, 0x02), "Restricted Area");
    EXPECT_NE(mdb_get_generic_area_lbl(0x87, 0x02), mdb_get_generic_area_lbl(0x4A, 0));
    EXPECT_NE(mdb_get_generic_pnt_lbl(0x2F, 0, nullptr), mdb_get_generic_line_lbl(0x7F, 0x7F));
}

TEST(GenericLabels, PointLookupClearsTheExtraPointer) {
    int something = 0;
    // Starts out non-null so that the clearing shows. It has to happen for a known type as well as
    // for one that ends in the fallback.
    void* extra = &something;
    mdb_get_generic_pnt_lbl(0x2F, 0x0B, &extra);
    EXPECT_EQ(extra, nullptr);
    extra = &something;
    mdb_get_generic_pnt_lbl(0x7777, 0x01, &extra);
    EXPECT_EQ(extra, nullptr);
}

// Script and record of one callback: an empty codePage means that it has no description, and raise
// makes it throw after the call was counted.
struct Described_t {
    int calls = 0;
    std::optional<std::uint16_t> codePage;
    bool raise = false;
};

MDB_work_area_tag_type Plain() {
    MDB_work_area_tag_type wa;
    return wa;
}

MDB_work_area_tag_type WithCallback(Described_t& described) {
    MDB_work_area_tag_type wa;
    // The callback holds a reference to described, which must therefore outlive the work area and
    // its copies.
    wa.user_hndl.family_id = 9;
    wa.user_hndl.describe_type = [&described](std::uint16_t family, std::uint8_t, std::uint16_t, std::uint8_t,
                                              char* buffer, std::uint32_t length) -> std::optional<std::uint16_t> {
        ++described.calls;
        EXPECT_EQ(family, 9);
        if (described.raise) throw std::runtime_error("draw types");
        // strncpy fills the rest with zeros but leaves no terminator when the text is as long as
        // the buffer, so a short buffer comes back from here unterminated.
        if (described.codePage) std::strncpy(buffer, "Described", length);
        return described.codePage;
    };
    return wa;
}

TEST(GenericLabelDispatch, DescriptionsFirstThenGenericLabels) {
    auto const app = static_cast<std::uint16_t>(win::AppEncoding());
    // The answer is the code page of the text: the application's for generic labels, the
    // callback's own for a description. Code page 0 still counts as a description; only an empty
    // optional leads to the generic label. Kinds 1 and 3 never reach the callback, hence their 0
    // calls, and get "Unknown".
    struct {
        char const* name;
        bool callback;
        std::optional<std::uint16_t> codePage;
        std::uint8_t kind;
        std::uint16_t type;
        char const* text;
        std::uint16_t answer;
        int calls;
    } const cases[] = {
        {"no callback", false, {}, 4, 0x2F, "Unknown", app, 0},
        {"no callback, point", false, {}, 4, 0x1C, "Unclassified Obstruction", app, 0},
        {"no description", true, {}, 0, 0x89, "Unknown Area", app, 1},
        {"a description", true, 1251, 2, 0x01, "Described", 1251, 1},
        {"code page 0 as given", true, 0, 0, 0x01, "Described", 0, 1},
        {"kind 1", true, 1251, 1, 0x01, "Unknown", app, 0},
        {"kind 3", true, 1251, 3, 0x01, "Unknown", app, 0},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        Described_t described{.codePage = c.codePage};
        MDB_work_area_tag_type wa = c.callback ? WithCallback(described) : Plain();
        char buffer[40];
        // The filler proves that the zeros checked below were written by the call and were not
        // there before.
        std::memset(buffer, 'x', sizeof buffer);
        EXPECT_EQ(mdb_typ_get_generic_lbl(&wa, c.kind, c.type, 0, buffer, sizeof buffer), c.answer);
        EXPECT_STREQ(buffer, c.text);
        EXPECT_EQ(described.calls, c.calls);
        if (c.answer == app) {
            // For generic labels the whole rest of the buffer has to be zeroed, not just the byte
            // after the text.
            for (std::size_t i = std::strlen(c.text); i < sizeof buffer; ++i) EXPECT_EQ(buffer[i], 0) << i;
        }
    }
}

TEST(GenericLabelDispatch, ShortBuffersStayTerminated) {
    MDB_work_area_tag_type wa;
    char buffer[6];
    mdb_typ_get_generic_lbl(&wa, 0, 0x89, 0x05, buffer, sizeof buffer);
    // The length includes the terminator: 6 bytes hold 5 characters, and 1 byte holds the
    // terminator alone.
    EXPECT_STREQ(buffer, "Shopp");
    mdb_typ_get_generic_lbl(&wa, 0, 0x89, 0x05, buffer, 1);
    EXPECT_EQ(buffer[0], 0);
    Described_t described{.codePage = 1252};
    wa = WithCallback(described);
    mdb_typ_get_generic_lbl(&wa, 4, 0x2F, 0, buffer, sizeof buffer);
    // The callback fills all 6 bytes with "Descri", so the dispatcher has to put the terminator
    // over the last one.
    EXPECT_STREQ(buffer, "Descr");
}

TEST(GenericLabelDispatch, TheCallbacksErrorsPass) {
    Described_t described{.raise = true};
    MDB_work_area_tag_type wa = WithCallback(described);
    char buffer[20];
    EXPECT_THROW(mdb_typ_get_generic_lbl(&wa, 2, 0x01, 0, buffer, sizeof buffer), std::runtime_error);
}

TEST(IconTexts, ByCodeAndFlag) {
    // The flag matters for code 4, which gives a blank with it and "HWY " without, but not for 3
    // or 32. Codes without a text, negative ones included, give an empty string, so the result can
    // be used without a null check.
    struct {
        int code;
        int flag;
        char const* text;
    } const cases[] = {{1, 1, "I-"},   {2, 1, "US "}, {3, 1, "HWY "}, {3, 0, "HWY "},   {4, 1, " "},
                       {4, 0, "HWY "}, {6, 1, " "},   {5, 0, "HWY "}, {32, 0, "EXIT "}, {32, 1, "EXIT "},
                       {0, 1, ""},     {7, 1, ""},    {-3, 0, ""}};
    for (auto const& c : cases) {
        EXPECT_STREQ(mdb_get_icon_txt(static_cast<std::int8_t>(c.code), static_cast<std::uint8_t>(c.flag)), c.text)
            << c.code << "," << c.flag;
    }
    EXPECT_NE(mdb_get_icon_txt(3, 1), mdb_get_icon_txt(4, 0));  // Two entries of one text.
}

TEST(LabelHooks, TitleCaseAndNoOps) {
    char text[] = "MAIN ST";
    mdb_case_fltr(1252, text);
    EXPECT_STREQ(text, "Main St");
    // These three calls must leave the text as the case filter made it, whatever their other
    // arguments.
    mdb_abbr_str(text, 3, 1252, 8);
    mdb_cnvt_elev_str(text, 8, 1);
    mdb_cnvt_dpth_str(text, 8, 0);
    EXPECT_STREQ(text, "Main St");
}

}  // namespace
