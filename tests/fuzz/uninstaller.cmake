# The hand-over text the uninstaller's copy reads, and the removal over any
# install log on the in-memory machine.
installer_fuzz_target(fuzz_handover ${CMAKE_CURRENT_LIST_DIR}/uninstaller/fuzz_handover.cpp uninstaller_core)
installer_fuzz_target(fuzz_removal ${CMAKE_CURRENT_LIST_DIR}/uninstaller/fuzz_removal.cpp RUNS 1000
                      uninstaller_unattended test_fakes)
