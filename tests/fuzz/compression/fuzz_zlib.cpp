/*
 * Feeds each input, as one chunk, to a new ZLib stage, so no state carries between inputs.
 */
#include "StageFuzz.h"

#include "client/compression/ZLib.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    compression::ZLibStage stage;
    FuzzStage(stage, data, size);
    return 0;
}
