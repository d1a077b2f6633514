# The build tool's untrusted inputs: the manifest, the text form of an install
# script (script-build), the pack list (pack), and the programs and icon files
# whose resources the build rewrites.
installer_fuzz_target(fuzz_manifest ${CMAKE_CURRENT_LIST_DIR}/tool/fuzz_manifest.cpp tool_commands)
installer_fuzz_target(fuzz_script_text ${CMAKE_CURRENT_LIST_DIR}/tool/fuzz_script_text.cpp tool_commands test_fakes)
installer_fuzz_target(fuzz_pack_list ${CMAKE_CURRENT_LIST_DIR}/tool/fuzz_pack_list.cpp RUNS 2000
                      tool_commands test_fakes)
installer_fuzz_target(fuzz_program_resources ${CMAKE_CURRENT_LIST_DIR}/tool/fuzz_program_resources.cpp tool_commands)
