installer_fuzz_target(fuzz_pack ${CMAKE_CURRENT_LIST_DIR}/pack/fuzz_pack.cpp pack_core pack_writer test_fakes)
