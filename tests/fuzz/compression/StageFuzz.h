// Shared body of the per-stage fuzz targets: the input is one chunk.
#pragma once

#include "client/compression/CompressionHeader.h"

#include <cstddef>
#include <cstdint>

inline void FuzzStage(compression::Stage& stage, const std::uint8_t* data, std::size_t size) {
    compression::Bytes buffer(data, data + size);
    std::int32_t consumed = 0;
    if (stage.Decompress(buffer, consumed)) {
        if (consumed < 32 || static_cast<std::size_t>(consumed) > size) __builtin_trap();
    }
}
