// Adler-32, the checksum that ends every zlib stream: inflate sums each byte
// it writes, so this runs over every installed byte of a zlib setup.
//
// Sixteen bytes a step with SSE2 (every x86-64 processor has it): the byte
// sum from one instruction, the weighted sum from two multiply-adds, and the
// modulo once per 5,536 bytes (the lanes' sums stay far within 32 bits). A
// plain loop elsewhere and for the last few bytes.
#pragma once

#include <cstddef>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace shared {

inline std::uint32_t adler32(std::uint32_t adler, const std::uint8_t* p, std::size_t n) {
    constexpr std::uint32_t kBase = 65521;
    // The most bytes whose sums cannot overflow 32 bits before the modulo.
    constexpr std::size_t kMostBeforeModulo = 5552;
    std::uint32_t a = adler & 0xFFFF;
    std::uint32_t b = adler >> 16;
#if defined(__SSE2__)
    // Per 16-byte vector v: a += sum v[i]; b += 16 a + sum (16 - i) v[i].
    constexpr std::size_t kBlock = kMostBeforeModulo / 16 * 16;
    const __m128i zero = _mm_setzero_si128();
    const __m128i weightsLow = _mm_setr_epi16(16, 15, 14, 13, 12, 11, 10, 9);
    const __m128i weightsHigh = _mm_setr_epi16(8, 7, 6, 5, 4, 3, 2, 1);
    while (n >= 16) {
        const std::size_t block = n < kBlock ? n / 16 * 16 : kBlock;
        n -= block;
        __m128i sums = zero;      // the bytes so far, in two lanes
        __m128i earlier = zero;   // `sums` before each vector, added up
        __m128i weighted = zero;  // the weighted sums, in four lanes
        for (std::size_t i = 0; i < block; i += 16, p += 16) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
            earlier = _mm_add_epi32(earlier, sums);
            sums = _mm_add_epi32(sums, _mm_sad_epu8(v, zero));
            weighted = _mm_add_epi32(weighted, _mm_madd_epi16(_mm_unpacklo_epi8(v, zero), weightsLow));
            weighted = _mm_add_epi32(weighted, _mm_madd_epi16(_mm_unpackhi_epi8(v, zero), weightsHigh));
        }
        alignas(16) std::uint32_t lanes[3][4];
        _mm_store_si128(reinterpret_cast<__m128i*>(lanes[0]), sums);
        _mm_store_si128(reinterpret_cast<__m128i*>(lanes[1]), earlier);
        _mm_store_si128(reinterpret_cast<__m128i*>(lanes[2]), weighted);
        const std::uint64_t byteSum = std::uint64_t(lanes[0][0]) + lanes[0][2];
        const std::uint64_t earlierSum = std::uint64_t(lanes[1][0]) + lanes[1][2];
        const std::uint64_t weightedSum = std::uint64_t(lanes[2][0]) + lanes[2][1] + lanes[2][2] + lanes[2][3];
        b = static_cast<std::uint32_t>((b + std::uint64_t(a) * block + 16 * earlierSum + weightedSum) % kBase);
        a = static_cast<std::uint32_t>((a + byteSum) % kBase);
    }
#endif
    while (n > 0) {
        std::size_t block = n < kMostBeforeModulo ? n : kMostBeforeModulo;
        n -= block;
        for (; block > 0; --block) {
            a += *p++;
            b += a;
        }
        a %= kBase;
        b %= kBase;
    }
    return (b << 16) | a;
}

} // namespace shared
