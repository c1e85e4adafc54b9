// Vector products, over std::valarray<double> or, without the heap, std::array<double, 3>.
#pragma once

#include <cmath>
#include <cstddef>

namespace glo {

template <class Vector>
double Dot(Vector const& a, Vector const& b) {
    double sum = 0;
    for (std::size_t i = 0; i < a.size(); ++i) sum += a[i] * b[i];
    return sum;
}

template <class Vector>
double Magnitude(Vector const& a) {
    return std::sqrt(Dot(a, a));
}

template <class Vector>
Vector Cross(Vector const& a, Vector const& b) {
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

}  // namespace glo
