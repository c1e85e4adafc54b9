#include "VDB_Avoidances.h"

#include <algorithm>

#include "GLO_NoCase.h"
#include "VDB_Layout.h"

namespace vdb {
namespace {

constexpr doc::Version_t cFirstVersion = 109;

constexpr auto cPieceLayout = [](auto& document, auto& piece) {
    glo::Assert(Since(document, cFirstVersion));
    Transfer(document, piece.legValueA, piece.featureId, piece.fromNode, piece.toNode);
};

constexpr auto ListOf(auto layout) {
    return [layout](auto& document, auto& list) {
        glo::Assert(Since(document, cFirstVersion));
        TransferList(document, list, layout);
    };
}

constexpr auto cPiecesLayout = ListOf(cPieceLayout);
constexpr auto cAreasLayout = ListOf([](auto& document, auto& area) { Transfer(document, area.first, area.second); });
constexpr auto cRoadsLayout = ListOf([](auto& document, auto& road) {
    Transfer(document, road.name, road.code, road.first, road.second, road.shape, road.pieces);
});

template <class Source>
std::vector<typename Source::Element_t> ElementsOf(Source const& source) {
    std::vector<typename Source::Element_t> elements;
    for (std::size_t index = 0; index < source.Size(); ++index) elements.push_back(source[index]);
    return elements;
}

}  // namespace

void RouteAvoidance_t::Write(doc::Output_t& out) const {
    cPieceLayout(out, *this);
}

void RouteAvoidance_t::Read(doc::Input_t& in) {
    ReadWhole(in, *this, cPieceLayout);
}

void RouteAvoidanceList_t::Write(doc::Output_t& out) const {
    cPiecesLayout(out, *this);
}

void RouteAvoidanceList_t::Read(doc::Input_t& in) {
    ReadWhole(in, *this, cPiecesLayout);
}

RouteAvoidances_t::RouteAvoidances_t(RouteAvoidancesIntf_t const& source) : mElements(ElementsOf(source)) {}

RouteAvoidances_t::Element_t RouteAvoidances_t::operator[](std::size_t index) const {
    glo::Assert(index < Size());
    return mElements[index];
}

void RouteAvoidances_t::Insert(std::wstring const& name, std::uint32_t code, geo::Position_t const& first,
                               geo::Position_t const& second, geo::Polyline_t const& shape,
                               RouteAvoidanceList_t const& pieces) {
    mElements.push_back({name, code, first, second, shape, pieces});
}

bool RouteAvoidances_t::Rename(std::wstring const& oldName, std::wstring const& newName) {
    std::size_t const index = IndexOf(oldName);
    if (index == Size()) return false;
    mElements[index].name = newName;
    return true;
}

bool RouteAvoidances_t::Erase(std::wstring const& name) {
    std::size_t const index = IndexOf(name);
    if (index == Size()) return false;
    mElements.erase(mElements.begin() + index);
    return true;
}

void RouteAvoidances_t::Write(doc::Output_t& out) const {
    cRoadsLayout(out, mElements);
}

void RouteAvoidances_t::Read(doc::Input_t& in) {
    ReadWhole(in, mElements, cRoadsLayout);
}

std::size_t RouteAvoidances_t::IndexOf(std::wstring const& name) const {
    auto const matches = [&](Element_t const& element) { return glo::NoCaseEqual(element.name, name); };
    return std::ranges::find_if(mElements, matches) - mElements.begin();
}

RouteAreaAvoidances_t::RouteAreaAvoidances_t(RouteAreaAvoidancesIntf_t const& source) : mElements(ElementsOf(source)) {}

RouteAreaAvoidances_t::Element_t RouteAreaAvoidances_t::operator[](std::size_t index) const {
    glo::Assert(index < Size());
    return mElements[index];
}

void RouteAreaAvoidances_t::Write(doc::Output_t& out) const {
    cAreasLayout(out, mElements);
}

void RouteAreaAvoidances_t::Read(doc::Input_t& in) {
    ReadWhole(in, mElements, cAreasLayout);
}

}  // namespace vdb
