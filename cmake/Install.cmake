# Install rules and the Debian package.
#
#   bin/quarnel                          the command (bin/quarnel.exe in the Windows build)
#   share/man/man1/quarnel.1             its manual page
#   share/bash-completion/completions/quarnel
#   lib/quarnel/pre-setup-stub           the Linux launcher stub
#   lib/quarnel/pre-setup-stub.exe       the Windows launcher stub: from the Windows build itself,
#                                        or in a Linux build from QUARNEL_WINDOWS_STUB (the
#                                        package build makes it with mingw-w64, see below)
#
# quarnel finds the stubs at ../lib/quarnel/ from its own executable (tools/launcher_stub.h), so
# the installation works under any prefix. The folder is lib/, not the multiarch libdir: it holds
# the private programs of this package, as /usr/lib/PACKAGE/ does on Debian.
include(GNUInstallDirs)
set(QUARNEL_STUB_INSTALL_DIR lib/quarnel)

set(QUARNEL_WINDOWS_STUB "" CACHE FILEPATH
    "Linux build: a Windows launcher stub (pre-setup-stub.exe) to install beside the Linux one")
option(QUARNEL_PACKAGE
       "Linux build: also build the Windows stub and quarnel.exe with mingw-w64 for the package" OFF)

install(TARGETS quarnel RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(TARGETS pre-setup-stub RUNTIME DESTINATION ${QUARNEL_STUB_INSTALL_DIR})
if(NOT WIN32)
  install(FILES ${PROJECT_SOURCE_DIR}/docs/quarnel.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  install(FILES ${PROJECT_SOURCE_DIR}/docs/quarnel.bash-completion
          DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions RENAME quarnel)
endif()

if(NOT WIN32 AND QUARNEL_PACKAGE)
  # The Windows side of the package: the stub and quarnel.exe of a mingw-w64 build of this same
  # source in a folder of this build. Only those two targets are built there (the demo launcher
  # would need Wine), and without tests.
  include(ExternalProject)
  set(windowsBuild ${CMAKE_BINARY_DIR}/windows)
  set(windowsStub ${windowsBuild}/launcher/pre-setup-stub.exe)
  set(windowsQuarnel ${windowsBuild}/tools/quarnel.exe)
  ExternalProject_Add(
    windows_build
    SOURCE_DIR ${PROJECT_SOURCE_DIR}
    BINARY_DIR ${windowsBuild}
    CMAKE_ARGS -DCMAKE_TOOLCHAIN_FILE=${PROJECT_SOURCE_DIR}/cmake/mingw-i686.cmake
               -DCMAKE_BUILD_TYPE=MinSizeRel -DQUARNEL_TESTS=OFF
    BUILD_COMMAND ${CMAKE_COMMAND} --build ${windowsBuild} --target quarnel pre-setup-stub
    BUILD_ALWAYS ON
    INSTALL_COMMAND ""
    BUILD_BYPRODUCTS ${windowsStub} ${windowsQuarnel})
  set(QUARNEL_WINDOWS_STUB ${windowsStub})

  # A zip for Windows users: quarnel.exe with the stub beside it, where it looks first after
  # ../lib/quarnel/.
  set(zipName quarnel-${PROJECT_VERSION}-win32.zip)
  set(zipStage ${CMAKE_BINARY_DIR}/windows-zip/quarnel-${PROJECT_VERSION}-win32)
  # quarnel.exe without its symbols (2.7 MB -> 1.4 MB); the stub is linked stripped.
  find_program(QUARNEL_MINGW_STRIP i686-w64-mingw32-strip)
  set(stripCommand)
  if(QUARNEL_MINGW_STRIP)
    set(stripCommand COMMAND ${QUARNEL_MINGW_STRIP} ${zipStage}/quarnel.exe)
  endif()
  add_custom_command(
    OUTPUT ${CMAKE_BINARY_DIR}/${zipName}
    COMMAND ${CMAKE_COMMAND} -E rm -rf ${zipStage}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${zipStage}
    COMMAND ${CMAKE_COMMAND} -E copy ${windowsQuarnel} ${windowsStub} ${zipStage}
    ${stripCommand}
    COMMAND ${CMAKE_COMMAND} -E chdir ${CMAKE_BINARY_DIR}/windows-zip ${CMAKE_COMMAND} -E tar cf
            ${CMAKE_BINARY_DIR}/${zipName} --format=zip quarnel-${PROJECT_VERSION}-win32
    DEPENDS windows_build ${windowsStub} ${windowsQuarnel}
    COMMENT "Zipping quarnel.exe and the Windows stub"
    VERBATIM)
  add_custom_target(windows_zip ALL DEPENDS ${CMAKE_BINARY_DIR}/${zipName})
endif()
if(NOT WIN32 AND QUARNEL_WINDOWS_STUB)
  install(FILES ${QUARNEL_WINDOWS_STUB} DESTINATION ${QUARNEL_STUB_INSTALL_DIR})
endif()

# cpack -G DEB (the workflow preset "package"): the dependencies are those of the binaries, as
# dpkg-shlibdeps finds them.
set(CPACK_PACKAGE_NAME quarnel)
set(CPACK_PACKAGE_VENDOR "the pre-setup developers")
set(CPACK_PACKAGE_CONTACT "pre-setup developers <pre-setup@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "builds self-extracting pre-setup launchers (ZOLT archives)")
set(CPACK_PACKAGE_DESCRIPTION "quarnel packs folders into ZOLT archives, lists, tests and \
extracts them, and makes pre-setup launchers for Windows and Linux that carry such an archive.")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_STRIP_FILES ON)
include(CPack)
