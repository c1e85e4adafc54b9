/*
 * Pairs a text's key with "MAT", so that callers write only the key.
 */
#pragma once

#include "GLO_Resource.h"

namespace mat {

inline win::ResourceId_t TextId(std::wstring key) {
    return {std::move(key), L"MAT"};
}

}  // namespace mat
