# InstallFile_Read on any bytes: never crashes, never reads past the file, and
# whatever it accepts is written back byte for byte in canonical form.
installer_fuzz_target(fuzz_installfile_read ${CMAKE_CURRENT_LIST_DIR}/installfile/fuzz_installfile_read.cpp installfile test_fakes)
