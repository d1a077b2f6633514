// The table decoder and the sort against plain implementations of the
// decoding rule and of the selection swaps, over random tables, including
// tables that are not prefix-free, equal codes and codes past the lookup.
#include "client/compression/Huffman.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>

using namespace compression;

namespace {

// The sorted table exactly as the rule describes it: full entries swapped
// selection style, then the per-length index.
struct PlainEntry {
    std::uint8_t Symbol;
    std::int32_t Length;
    std::array<std::uint8_t, 256> Bits;
};
struct PlainTable {
    std::vector<PlainEntry> entries;
    std::int32_t first[256], last[256];
};

PlainTable PlainSort(const HuffmanCodeTable& table) {
    PlainTable t;
    for (int i = 0; i < 256; ++i) t.entries.push_back({static_cast<std::uint8_t>(i), table[i].Length, table[i].Bits});
    for (int k = 0; k < 256; ++k) {
        std::int32_t smallest = 0;
        for (int i = k; i < 256; ++i)
            if (t.entries[i].Length != 0 && (smallest == 0 || t.entries[i].Length < smallest)) smallest = t.entries[i].Length;
        for (int j = k; j < 256; ++j)
            if (t.entries[j].Length == smallest) {
                std::swap(t.entries[k], t.entries[j]);
                break;
            }
    }
    for (int L = 0; L < 256; ++L) t.first[L] = 0, t.last[L] = -1;
    std::int32_t current = 0;
    for (int i = 0; i < 256; ++i)
        if (t.entries[i].Length != current) {
            t.last[current] = i - 1;
            current = t.entries[i].Length;
            t.first[current] = i;
        }
    t.last[current] = 255;
    t.first[0] = 0, t.last[0] = -1;
    return t;
}

// The rule, bit by bit: nothing when the data end or 255 bits match nothing.
std::optional<Bytes> PlainDecode(const PlainTable& t, const Bytes& payload, std::size_t bit, std::size_t count) {
    Bytes out;
    for (std::size_t n = 0; n < count; ++n) {
        std::vector<std::uint8_t> code;
        bool found = false;
        while (!found) {
            if (code.size() == 255 || bit >= payload.size() * 8) return std::nullopt;
            code.push_back((payload[bit / 8] >> (7 - bit % 8)) & 1);
            ++bit;
            const int L = static_cast<int>(code.size());
            for (int i = t.first[L]; i <= t.last[L] && !found; ++i)
                if (t.entries[i].Length == L && std::memcmp(t.entries[i].Bits.data(), code.data(), L) == 0) {
                    out.push_back(t.entries[i].Symbol);
                    found = true;
                }
        }
    }
    return out;
}

// Random tables: short codes drawn from a few patterns so that equal codes,
// prefixes of other codes and gaps are common; now and then long codes.
void RandomTable(std::mt19937& rng, HuffmanCodeTable& table) {
    const int symbols = 1 + rng() % 40;
    const int maxLength = rng() % 4 == 0 ? 30 : 1 + rng() % 6;
    for (auto& e : table) e.Length = 0, e.Bits.fill(0);
    for (int k = 0; k < symbols; ++k) {
        HuffmanCode& e = table[rng() % 256];
        e.Length = 1 + rng() % maxLength;
        e.Bits.fill(0);
        for (int b = 0; b < e.Length; ++b) e.Bits[b] = rng() % 3 == 0; // skewed: more shared prefixes
    }
}

TEST(HuffmanRule, SortGivesTheSelectionSwapOrderAndImage) {
    std::mt19937 rng(11);
    auto table = std::make_unique<HuffmanCodeTable>();
    for (int round = 0; round < 300; ++round) {
        RandomTable(rng, *table);
        if (round % 3 == 0)
            for (auto& e : *table) e.Length = rng() % 5 == 0 ? 0 : 1 + rng() % 4; // many equal lengths
        SortedOrder sorted;
        GFCompression_HuffmanTree_Sort(*table, sorted);
        const PlainTable plain = PlainSort(*table);
        for (int i = 0; i < 256; ++i) {
            ASSERT_EQ(sorted[i].Symbol, plain.entries[i].Symbol) << "round " << round << " position " << i;
            ASSERT_EQ(sorted[i].Length, plain.entries[i].Length);
        }
        const Bytes image = BuildSortedTableImage(*table, sorted);
        ASSERT_EQ(image.size(), 591872u);
        for (int i = 0; i < 256; ++i) {
            const std::uint8_t* e = image.data() + i * kTableEntrySize;
            ASSERT_EQ(e[0], plain.entries[i].Symbol);
            std::int32_t length;
            std::memcpy(&length, e + 4, 4);
            ASSERT_EQ(length, plain.entries[i].Length);
            ASSERT_EQ(std::memcmp(e + 8, plain.entries[i].Bits.data(), 256), 0);
        }
        const std::uint8_t* index = image.data() + kTableEntrySize;
        for (int L = 0; L < 256; ++L) {
            std::int32_t first, last;
            std::memcpy(&first, index + 264 + 4 * L, 4);
            std::memcpy(&last, index + 1288 + 4 * L, 4);
            ASSERT_EQ(first, plain.first[L]) << L;
            ASSERT_EQ(last, plain.last[L]) << L;
        }
    }
}

TEST(HuffmanRule, TableDecoderMatchesTheRuleOnEveryTable) {
    std::mt19937 rng(5);
    auto table = std::make_unique<HuffmanCodeTable>();
    int decodedBlocks = 0, failedBlocks = 0;
    for (int round = 0; round < 3000; ++round) {
        RandomTable(rng, *table);
        SortedOrder sorted;
        GFCompression_HuffmanTree_Sort(*table, sorted);
        const PlainTable plain = PlainSort(*table);
        Bytes payload(1 + rng() % 64);
        for (auto& b : payload) b = static_cast<std::uint8_t>(rng() % 4 == 0 ? rng() : (rng() % 2 ? 0xFF : 0x00));
        const std::size_t firstBit = rng() % 8;
        const std::size_t count = rng() % (payload.size() * 8);
        const auto expected = PlainDecode(plain, payload, firstBit, count);
        Bytes out(count);
        HuffmanDecoder decoder;
        decoder.build(*table, sorted);
        const bool ok = decoder.decode(payload, firstBit, count, out.data());
        ASSERT_EQ(ok, expected.has_value()) << "round " << round;
        if (ok) {
            ASSERT_EQ(out, *expected) << "round " << round;
        }
        (ok ? decodedBlocks : failedBlocks)++;
    }
    // Both outcomes must really have been exercised.
    EXPECT_GT(decodedBlocks, 500);
    EXPECT_GT(failedBlocks, 100);
}

// Long data made of the table's own codes: the decoder's fast part (whole
// eight-byte loads, up to three symbols per lookup, codes past the lookup
// bits) hands over to its careful end with the output and the data ending
// at every place, and with the data cut a byte or two short.
TEST(HuffmanRule, TableDecoderMatchesTheRuleOnLongData) {
    std::mt19937 rng(9);
    auto table = std::make_unique<HuffmanCodeTable>();
    int decodedBlocks = 0, failedBlocks = 0;
    for (int round = 0; round < 300; ++round) {
        RandomTable(rng, *table);
        SortedOrder sorted;
        GFCompression_HuffmanTree_Sort(*table, sorted);
        const PlainTable plain = PlainSort(*table);
        std::vector<int> symbols;
        for (int s = 0; s < 256; ++s)
            if ((*table)[s].Length > 0) symbols.push_back(s);
        const std::size_t firstBit = rng() % 8;
        std::string bits(firstBit, '1');
        std::size_t coded = 0;
        for (const std::size_t target = 600 + rng() % 4000; bits.size() < target; ++coded) {
            const HuffmanCode& e = (*table)[symbols[rng() % symbols.size()]];
            for (int b = 0; b < e.Length; ++b) bits += char('0' + e.Bits[b]);
        }
        Bytes payload((bits.size() + 7) / 8, 0);
        for (std::size_t i = 0; i < bits.size(); ++i)
            if (bits[i] == '1') payload[i / 8] |= std::uint8_t(0x80 >> (i % 8));
        if (round % 4 == 3) payload.resize(payload.size() - 1 - rng() % 2);
        HuffmanDecoder decoder;
        decoder.build(*table, sorted);
        for (const std::size_t count : {coded - std::min<std::size_t>(coded, 1 + rng() % 13), coded, coded + 1}) {
            const auto expected = PlainDecode(plain, payload, firstBit, count);
            Bytes out(count);
            const bool ok = decoder.decode(payload, firstBit, count, out.data());
            ASSERT_EQ(ok, expected.has_value()) << "round " << round << " count " << count;
            if (ok) {
                ASSERT_EQ(out, *expected) << "round " << round << " count " << count;
            }
            (ok ? decodedBlocks : failedBlocks)++;
        }
    }
    EXPECT_GT(decodedBlocks, 300);
    EXPECT_GT(failedBlocks, 50);
}

TEST(HuffmanRule, ImageReadsBackToTheSameTable) {
    std::mt19937 rng(3);
    auto table = std::make_unique<HuffmanCodeTable>();
    auto back = std::make_unique<HuffmanCodeTable>();
    RandomTable(rng, *table);
    SortedOrder sorted, sortedBack;
    GFCompression_HuffmanTree_Sort(*table, sorted);
    const Bytes image = BuildSortedTableImage(*table, sorted);
    ASSERT_TRUE(ReadSortedTableImage(image.data(), *back, sortedBack));
    for (int i = 0; i < 256; ++i) {
        EXPECT_EQ(sortedBack[i].Symbol, sorted[i].Symbol);
        EXPECT_EQ((*back)[i].Length, (*table)[i].Length);
        EXPECT_EQ((*back)[i].Bits, (*table)[i].Bits);
    }
}

} // namespace
