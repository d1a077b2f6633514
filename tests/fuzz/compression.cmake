# One target per stage decoder and one for the whole-file routine.
foreach(stage lz77 huffman rle zlib lzma decompress_file)
    installer_fuzz_target(fuzz_${stage} ${CMAKE_CURRENT_LIST_DIR}/compression/fuzz_${stage}.cpp compression)
endforeach()
target_link_libraries(fuzz_decompress_file PRIVATE test_fakes)
