#include "StageFuzz.h"

#include "client/compression/LZ77.h"

// One stage for the whole run: the index stream carried from block to block
// is part of what is fuzzed.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static compression::LZ77Stage stage;
    FuzzStage(stage, data, size);
    return 0;
}
