// CRC-32C (the Castagnoli polynomial, reflected 0x82F63B78, initial and final
// value all ones): the checksum packs carry for their bytes and files.
//
// It finds accidental damage (a changed byte, bursts up to 32 bits, a cut or
// a mix-up of data) with certainty or near it, and runs far faster than a
// cryptographic hash. It is no protection against deliberate change: anyone
// can recompute it, and packs carry no signature.
//
// Where the processor has SSE 4.2 (asked at run time) its CRC-32C instruction
// takes eight bytes a step, several times faster than any table; elsewhere
// tables take eight bytes a step ("slicing by 8"): eight tables of 256
// entries, made on first use rather than stored in every program (8 KB).
#pragma once

#include "shared/base/LittleEndian.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <cpuid.h>
#define INSTALLER_CRC32C_INSTRUCTION 1
#endif

namespace shared {
namespace crc32c_detail {

struct Tables {
    std::uint32_t t[8][256];
    Tables() {
        for (std::uint32_t i = 0; i < 256; ++i) {
            std::uint32_t c = i;
            for (int bit = 0; bit < 8; ++bit) c = (c & 1) ? (c >> 1) ^ 0x82F63B78u : c >> 1;
            t[0][i] = c;
        }
        // t[k][i]: the remainder of byte i followed by k zero bytes.
        for (std::size_t k = 1; k < 8; ++k)
            for (std::size_t i = 0; i < 256; ++i) t[k][i] = (t[k - 1][i] >> 8) ^ t[0][t[k - 1][i] & 0xFF];
    }
};

// On the heap: a static of this size would be stored in the program, zeros
// and all, where it is shared between the files that use it.
inline const Tables& tables() {
    static const Tables* const made = new Tables;
    return *made;
}

// On the inverted value.
inline std::uint32_t byTables(const std::uint8_t* p, std::size_t n, std::uint32_t crc) {
    const auto& t = tables().t;
    for (; n >= 8; p += 8, n -= 8) {
        const std::uint32_t low = loadLe32(p) ^ crc;
        const std::uint32_t high = loadLe32(p + 4);
        crc = t[7][low & 0xFF] ^ t[6][(low >> 8) & 0xFF] ^ t[5][(low >> 16) & 0xFF] ^ t[4][low >> 24] ^
              t[3][high & 0xFF] ^ t[2][(high >> 8) & 0xFF] ^ t[1][(high >> 16) & 0xFF] ^ t[0][high >> 24];
    }
    for (; n > 0; ++p, --n) crc = t[0][(crc ^ *p) & 0xFF] ^ (crc >> 8);
    return crc;
}

#ifdef INSTALLER_CRC32C_INSTRUCTION
inline bool hasInstruction() {
    // CPUID leaf 1, ECX bit 20: SSE 4.2 (asked directly: the compiler's own
    // processor model brings kilobytes of tables into every program).
    static const bool has = [] {
        unsigned a = 0, b = 0, c = 0, d = 0;
        return __get_cpuid(1, &a, &b, &c, &d) != 0 && (c & (1u << 20)) != 0;
    }();
    return has;
}

// On the inverted value, as the tables work.
__attribute__((target("sse4.2"))) inline std::uint32_t byInstruction(const std::uint8_t* p, std::size_t n,
                                                                      std::uint32_t crc) {
    std::uint64_t wide = crc;
    for (; n >= 8; p += 8, n -= 8) {
        std::uint64_t word;
        std::memcpy(&word, p, 8);
        wide = __builtin_ia32_crc32di(wide, word);
    }
    auto narrow = static_cast<std::uint32_t>(wide);
    for (; n > 0; ++p, --n) narrow = __builtin_ia32_crc32qi(narrow, *p);
    return narrow;
}
#endif

} // namespace crc32c_detail

// The checksum of bytes, continuing from `previous`, the checksum of the
// bytes before them (0 for none): crc32c(b, crc32c(a)) == crc32c(a + b).
inline std::uint32_t crc32c(std::span<const std::uint8_t> bytes, std::uint32_t previous = 0) {
#ifdef INSTALLER_CRC32C_INSTRUCTION
    if (crc32c_detail::hasInstruction())
        return ~crc32c_detail::byInstruction(bytes.data(), bytes.size(), ~previous);
#endif
    return ~crc32c_detail::byTables(bytes.data(), bytes.size(), ~previous);
}

} // namespace shared
