// The sorted element vectors of the feature filters and the index filters: at most one element of each type.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

namespace mpl::type_mask_set {

template <class Element, class Type>
typename std::vector<Element>::iterator Find(std::vector<Element>& elements, Type type) {
    auto const found = std::lower_bound(elements.begin(), elements.end(), type,
                                        [](Element const& element, Type key) { return element.Type() < key; });
    return found != elements.end() && found->Type() == type ? found : elements.end();
}

template <class Element, class Type>
typename std::vector<Element>::const_iterator Find(std::vector<Element> const& elements, Type type) {
    return Find(const_cast<std::vector<Element>&>(elements), type);
}

// Merges the masks of an element of the same type. Gives the element's place.
template <class Element>
typename std::vector<Element>::iterator InsertMerged(std::vector<Element>& elements, Element const& element) {
    auto const place = std::lower_bound(elements.begin(), elements.end(), element);
    if (place != elements.end() && place->Type() == element.Type()) {
        place->insert(element.Subtypes());
        return place;
    }
    return elements.insert(place, element);
}

// Only where the type is not present yet, as a set is filled.
template <class Element>
void InsertNew(std::vector<Element>& elements, Element const& element) {
    auto const place = std::lower_bound(elements.begin(), elements.end(), element);
    if (place == elements.end() || place->Type() != element.Type()) elements.insert(place, element);
}

// Clears the element's bits from its type; an element left empty goes.
template <class Element>
void EraseBits(std::vector<Element>& elements, Element const& element) {
    auto const found = Find(elements, element.Type());
    if (found == elements.end()) return;
    found->erase(element.Subtypes());
    if (found->empty()) elements.erase(found);
}

// The union by type; where both hold a type, the left element is taken.
template <class Element>
std::vector<Element> Union(std::vector<Element> const& left, std::vector<Element> const& right) {
    std::vector<Element> result;
    std::set_union(left.begin(), left.end(), right.begin(), right.end(), std::back_inserter(result));
    return result;
}

}  // namespace mpl::type_mask_set
