// Builds InstallFile bytes by hand for the tests.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace testbytes {

// Each method appends to b and returns *this, so a whole file is built in one chained expression.
class Bytes {
public:
    Bytes& raw(const std::string& s) {
        b.insert(b.end(), s.begin(), s.end());
        return *this;
    }
    Bytes& byte(std::uint8_t v) {
        b.push_back(v);
        return *this;
    }
    // Writes four bytes, low byte first; negative values go through the unsigned cast. For
    // example, 0x12345678 gives 78 56 34 12, and -1 gives FF FF FF FF.
    Bytes& integer(std::int32_t v) {
        auto u = static_cast<std::uint32_t>(v);
        for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(u >> (8 * i)));
        return *this;
    }
    // A text is its size as a 4-byte integer followed by its raw bytes, with no terminator.
    Bytes& text(const std::string& s) { return integer(static_cast<std::int32_t>(s.size())).raw(s); }
    Bytes& header() { return raw("InstallFile\r\n"); }
    // The mark of a file whose texts are UTF-8: a kind-05 record holding "UTF-8".
    Bytes& utf8Mark() { return byte(5).text("UTF-8"); }
    // Every record starts with its kind byte (1 to 4), followed by its fields in order.
    Bytes& application(const std::string& a, const std::string& b2, const std::string& c, const std::string& d) {
        return byte(1).text(a).text(b2).text(c).text(d);
    }
    // The keep flag is stored as a whole integer; the writer's form of true seen in these tests is
    // -1.
    Bytes& file(const std::string& carried, const std::string& path, std::int32_t keep) {
        return byte(2).text(carried).text(path).integer(keep);
    }
    Bytes& registry(std::int32_t root, const std::string& key, const std::string& name, const std::string& data) {
        return byte(3).integer(root).text(key).text(name).text(data);
    }
    Bytes& shortcut(const std::string& folder, const std::string& name, const std::string& target) {
        return byte(4).text(folder).text(name).text(target);
    }
    std::vector<std::uint8_t> b;
};

} // namespace testbytes
