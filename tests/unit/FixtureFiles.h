// Files made by earlier versions of the programs and the tool, kept in
// tests/fixtures/ (each folder's README.md says how they were made).
#pragma once

#include <cstdint>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

namespace fixtures {

inline std::vector<std::uint8_t> fixtureBytes(const std::string& relative) {
    const std::string path = std::string(INSTALLER_FIXTURES_DIR) + "/" + relative;
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("fixture missing: " + path);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

} // namespace fixtures
