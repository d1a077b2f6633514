# InstallFile_Read on any bytes: never crashes, never reads past the file, and
# whatever it accepts is written back byte for byte in canonical form.
installer_fuzz_target(installfile_read ${CMAKE_CURRENT_SOURCE_DIR}/installfile_read.cpp installfile test_fakes)
