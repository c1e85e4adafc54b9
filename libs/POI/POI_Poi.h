#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "GEO_Location.h"
#include "GLO_SmartPtr.h"
#include "POI_AlertInfo.h"
#include "POI_String.h"

namespace poi {

// One point of interest. There may be millions, so texts are kept as they will be stored and rare parts out of line.
class POI_t final : public geo::Location_t {
public:
    // What a point usually has in common with the others of its file.
    struct Traits_t {
        glo::Optional_t<AlertInfo_t> alert;
        Id_t categoryId;
        Id_t symbolId;
        Id_t soundId;  // Not stored: it is the alert that names a sound.

        bool operator==(Traits_t const&) const = default;
    };
    // Counted in the object, so that the point holds a single pointer: that keeps its heap block in the next size
    // down.
    struct KeptTraits_t final : glo::RefCounter_t {
        explicit KeptTraits_t(Traits_t const& kept) : traits(kept) {}

        Traits_t const traits;
    };
    using SharedTraits_t = glo::SmartPtr_t<KeptTraits_t const>;

    // The points of a file nearly all have the same traits, or one of a few, and share them.
    class TraitsPool_t {
    public:
        SharedTraits_t Share(Traits_t const& traits);

    private:
        std::vector<SharedTraits_t> mRecent;  // The latest last.
    };

    // A phone number or an e-mail address. Its category says which ("phone", "phone2", "fax", "email"), else its form.
    struct NumberInfo_t {
        std::wstring number;
        glo::Optional_t<std::wstring> category;
    };

    struct LocationInfo_t {
        bool HasAddressInfo() const;

        std::vector<NumberInfo_t> numbers;
        std::wstring street;
        std::wstring city;
        std::wstring state;
        std::wstring country;
        std::wstring postalCode;
    };

    struct Details_t {
        std::vector<std::wstring> media;  // Paths of images.
        LocationInfo_t locationInfo;
        glo::Optional_t<std::wstring> description;
    };

    POI_t(std::wstring_view name, geo::Position_t const& position, std::wstring_view comment, SharedTraits_t traits);
    POI_t(std::wstring_view name, geo::Position_t const& position, std::wstring_view comment, SharedTraits_t traits,
          Details_t details);
    POI_t(String_t name, geo::Position_t const& position, String_t comment, SharedTraits_t traits, Details_t details);

    glo::Optional_t<AlertInfo_t> const& Alert() const { return mTraits->traits.alert; }
    void Write(bin::ostream& out) const;

private:
    void WriteSubRecords(bin::ostream& out) const;

    String_t mName;
    String_t mComment;
    SharedTraits_t mTraits;
    std::unique_ptr<Details_t const> mDetails;
};

}  // namespace poi
