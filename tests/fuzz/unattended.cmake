# The command line of both programs (/S, /LOG=, /D=, /DOWNGRADE).
installer_fuzz_target(fuzz_command_line ${CMAKE_CURRENT_LIST_DIR}/unattended/fuzz_command_line.cpp unattended)
