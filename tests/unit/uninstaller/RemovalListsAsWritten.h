// The closure and the ordering of the uninstaller's removal lists exactly as
// the procedure is written (a pass over all pairs, restarted after each
// addition; selection with swaps): the tests check the faster versions
// against them, the benchmark times them side by side.
#pragma once

#include "uninstaller/Removal.h"

#include <algorithm>
#include <string>
#include <vector>

namespace removaltest {

inline void closeLiterally(std::vector<RemovalListEntry>& list) {
restart:
    for (std::size_t j = 0; j < list.size(); ++j) {
        bool ancestor = false, parentThere = false;
        const std::string& text = list[j].Text;
        const std::string parent = text.empty() ? "" : Uninstall_GetDirectory(text.substr(0, text.size() - 1));
        for (std::size_t i = 0; i < list.size(); ++i) {
            if (list[i].Group != list[j].Group) continue;
            if (i != j && list[i].Text.size() < text.size() && text.compare(0, list[i].Text.size(), list[i].Text) == 0)
                ancestor = true;
            if (list[i].Text == parent) parentThere = true;
        }
        if (ancestor && !parentThere) {
            if (list.size() >= kRemovalListMaxEntries) return;
            list.push_back({list[j].Group, parent});
            goto restart;
        }
    }
}

inline void orderLiterally(std::vector<RemovalListEntry>& list) {
    std::vector<std::size_t> working;
    for (const auto& e : list) working.push_back(e.Text.size());
    std::size_t k = 0;
    for (;;) {
        const std::size_t m = working.empty() ? 0 : *std::max_element(working.begin(), working.end());
        if (m == 0) return;
        for (;;) {
            std::size_t p = k;
            while (p < list.size() && list[p].Text.size() != m) ++p;
            if (p == list.size()) break;
            std::swap(list[k], list[p]);
            std::swap(working[k], working[p]);
            working[k] = 0;
            ++k;
        }
        if (k + 1 >= kRemovalListMaxEntries) return;
    }
}

} // namespace removaltest
