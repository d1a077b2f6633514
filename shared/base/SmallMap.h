// A map for a few dozen entries at most (a form's controls, the open
// registry keys): a list kept in key order, searched by halves. It does what
// the programs ask of std::map (operator[], find, erase, walking in key
// order) without the tree code std::map brings into every program (some
// 4 KB). Unlike std::map's, a reference to a value holds only until the next
// insertion.
#pragma once

#include <algorithm>
#include <utility>
#include <vector>

namespace shared {

template <class Key, class Value>
class SmallMap {
public:
    using Entry = std::pair<Key, Value>;
    using iterator = typename std::vector<Entry>::iterator;
    using const_iterator = typename std::vector<Entry>::const_iterator;

    Value& operator[](const Key& key) {
        auto at = lowerBound(key);
        if (at == entries_.end() || at->first != key) at = entries_.insert(at, Entry{key, Value{}});
        return at->second;
    }
    iterator find(const Key& key) {
        const auto at = lowerBound(key);
        return at != entries_.end() && at->first == key ? at : entries_.end();
    }
    const_iterator find(const Key& key) const { return const_cast<SmallMap*>(this)->find(key); }
    void erase(const Key& key) {
        if (const auto at = find(key); at != entries_.end()) entries_.erase(at);
    }

    iterator begin() { return entries_.begin(); }
    iterator end() { return entries_.end(); }
    const_iterator begin() const { return entries_.begin(); }
    const_iterator end() const { return entries_.end(); }
    std::size_t size() const { return entries_.size(); }

private:
    iterator lowerBound(const Key& key) {
        return std::lower_bound(entries_.begin(), entries_.end(), key,
                                [](const Entry& e, const Key& k) { return e.first < k; });
    }

    std::vector<Entry> entries_;
};

} // namespace shared
