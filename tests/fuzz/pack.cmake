installer_fuzz_target(pack_fuzz ${CMAKE_CURRENT_SOURCE_DIR}/pack/pack_fuzz.cpp pack_core pack_writer test_fakes)
