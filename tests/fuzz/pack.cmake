installer_fuzz_target(fuzz_pack ${CMAKE_CURRENT_LIST_DIR}/pack/fuzz_pack.cpp pack_core pack_writer compression test_fakes)
# The configuration records read from a program file outside a pack.
installer_fuzz_target(fuzz_config_records ${CMAKE_CURRENT_LIST_DIR}/pack/fuzz_config_records.cpp RUNS 2000
                      pack_core test_fakes)
