// Names (a group number and a text) numbered in the order they were first
// added, found again by a hash of their bytes: what the uninstaller's lists
// ask of std::map and std::set (is this name known, which one was it) for
// lists of up to some 32,000 names, without the tree code those bring into a
// program (some 6 KB) and without a sorted list's insertions, whose moves
// grow with the square of such a list.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace shared {

class NameIndex {
public:
    struct Name {
        std::int32_t group;
        std::string text;
    };

    // The name's number: a new name takes the next one (second: true), a
    // known name keeps its own (second: false).
    std::pair<std::size_t, bool> add(std::int32_t group, std::string_view text) {
        if (2 * (names_.size() + 1) > slots_.size()) grow();
        std::size_t at = slotOf(group, text);
        if (slots_[at] != 0) return {slots_[at] - 1, false};
        names_.push_back({group, std::string(text)});
        slots_[at] = static_cast<std::uint32_t>(names_.size());
        return {names_.size() - 1, true};
    }

    std::optional<std::size_t> find(std::int32_t group, std::string_view text) const {
        if (slots_.empty()) return std::nullopt;
        const std::uint32_t slot = slots_[slotOf(group, text)];
        if (slot == 0) return std::nullopt;
        return slot - 1;
    }
    bool contains(std::int32_t group, std::string_view text) const { return find(group, text).has_value(); }

    const Name& operator[](std::size_t number) const { return names_[number]; }
    std::size_t size() const { return names_.size(); }

private:
    static std::uint64_t hash(std::int32_t group, std::string_view text) {
        std::uint64_t h = 14695981039346656037u ^ static_cast<std::uint32_t>(group);
        for (const char c : text) h = (h ^ static_cast<unsigned char>(c)) * 1099511628211u;
        return h ^ (h >> 29);
    }

    // The slot that holds the name, or the empty one where it would go
    // (slots are never full: at most half of them are taken).
    std::size_t slotOf(std::int32_t group, std::string_view text) const {
        const std::size_t mask = slots_.size() - 1;
        for (std::size_t at = hash(group, text) & mask;; at = (at + 1) & mask) {
            const std::uint32_t slot = slots_[at];
            if (slot == 0) return at;
            const Name& name = names_[slot - 1];
            if (name.group == group && name.text == text) return at;
        }
    }

    void grow() {
        std::vector<std::uint32_t> old(slots_.size() < 16 ? 32 : 2 * slots_.size(), 0);
        old.swap(slots_);
        const std::size_t mask = slots_.size() - 1;
        for (std::size_t i = 0; i < names_.size(); ++i) {
            std::size_t at = hash(names_[i].group, names_[i].text) & mask;
            while (slots_[at] != 0) at = (at + 1) & mask;
            slots_[at] = static_cast<std::uint32_t>(i + 1);
        }
    }

    std::vector<Name> names_;
    std::vector<std::uint32_t> slots_;  // 0 for an empty slot, else the name's number + 1
};

} // namespace shared
