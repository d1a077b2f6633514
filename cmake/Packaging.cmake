# Installing the build tool with the two Windows programs it packs, and a
# Debian package of the three (cpack -G DEB). The Windows programs come from
# the Windows build tree (build/win), which the native tree does not build.
#
#   <prefix>/bin/setupmaker
#   <prefix>/share/installer/setupclient.exe, Uninstall.exe
#
# setupmaker finds the programs there from its own place (tool/commands/build.cpp).
set(INSTALLER_WINDOWS_PROGRAMS ${PROJECT_SOURCE_DIR}/build/win/win32
    CACHE PATH "The win32/ folder of the Windows build, whose setup program and uninstaller are installed")

install(TARGETS setupmaker RUNTIME DESTINATION bin)
install(FILES ${INSTALLER_WINDOWS_PROGRAMS}/setupclient/setupclient.exe
              ${INSTALLER_WINDOWS_PROGRAMS}/uninstall/Uninstall.exe
        DESTINATION share/installer)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME setupmaker)
set(CPACK_PACKAGE_VERSION 1.0.0)
set(CPACK_PACKAGE_CONTACT "Installer Project <installer@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Makes Windows setup programs from a manifest")
set(CPACK_PACKAGE_DESCRIPTION
    "setupmaker builds Setup.exe, a six-page Windows setup wizard carrying the application's files, from a TOML manifest; with the setup program and the uninstaller it packs.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION devel)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_FILES ON)
# Signing (setupmaker build --sign-..., [signing]) runs osslsigncode.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS osslsigncode)
set(CPACK_PACKAGE_INSTALL_DIRECTORY setupmaker)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
include(CPack)
