// Little-endian integers at a byte pointer. The caller has checked that the
// bytes are there; bounds checks on untrusted input stay with the readers.
#pragma once

#include <cstdint>

namespace shared {

inline std::uint16_t loadLe16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }

inline std::uint32_t loadLe32(const std::uint8_t* p) {
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
}

inline std::uint64_t loadLe64(const std::uint8_t* p) {
    return std::uint64_t(loadLe32(p)) | std::uint64_t(loadLe32(p + 4)) << 32;
}

inline void storeLe16(std::uint8_t* p, std::uint16_t value) {
    p[0] = static_cast<std::uint8_t>(value);
    p[1] = static_cast<std::uint8_t>(value >> 8);
}

inline void storeLe32(std::uint8_t* p, std::uint32_t value) {
    p[0] = static_cast<std::uint8_t>(value);
    p[1] = static_cast<std::uint8_t>(value >> 8);
    p[2] = static_cast<std::uint8_t>(value >> 16);
    p[3] = static_cast<std::uint8_t>(value >> 24);
}

inline void storeLe64(std::uint8_t* p, std::uint64_t value) {
    storeLe32(p, static_cast<std::uint32_t>(value));
    storeLe32(p + 4, static_cast<std::uint32_t>(value >> 32));
}

} // namespace shared
