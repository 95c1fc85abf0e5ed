# Desktop integration (menu entry and icons) and the Debian package.
# The programs install themselves from app/ and tools/; this file installs
# what a desktop needs around them and configures `cpack -G DEB`.

if(TOLVANE_GUI)
  install(FILES ${PROJECT_SOURCE_DIR}/app/tolvane.desktop
          DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  foreach(size 16 32 48 64 128 256)
    install(FILES ${PROJECT_SOURCE_DIR}/app/art/tolvane-${size}.png
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
            RENAME tolvane.png)
  endforeach()
  install(FILES ${PROJECT_SOURCE_DIR}/app/art/tolvane.svg
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
endif()

set(TOLVANE_MAINTAINER "Tolvane maintainers <tolvane@example.org>"
    CACHE STRING "Maintainer named in the Debian package")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tolvane)
set(CPACK_PACKAGE_VENDOR "Tolvane")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${TOLVANE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The shared libraries the programs link decide the dependencies.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# CPack puts the summary on the Description line and indents this text
# below it, turning the empty line into the paragraph mark " .".
set(CPACK_PACKAGE_DESCRIPTION "Tolvane lives in the notification area and emits high-pitched tones meant to
drive away mosquitoes (15 to 21 kHz), cockroaches and rats (22 to 56 kHz),
through the sound card or the PC speaker, sweeping through the pest's range
at a chosen pace.

The package also holds tolvane-tone, which builds a tone with the same tone
generator on the command line and writes it as a WAV file.")
# The hicolor icon cache and the desktop database are refreshed by the
# triggers of gtk-update-icon-cache and desktop-file-utils: no maintainer
# scripts are needed.

include(CPack)
