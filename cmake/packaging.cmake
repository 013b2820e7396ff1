# What `cmake --install` puts in place and how `cpack` packs it: on Linux a Debian package (-G DEB)
# and a tarball (-G TGZ) holding the program, its manual page, the README and the pages of docs/,
# the licence and the changelog; on Windows a zip file (-G ZIP) of vornstrip.exe, the README, the
# licence and the pages of docs/.
include(GNUInstallDirs)

# The pages of docs/ that go beside the README: the design, the platforms, the speed and the
# differences from the DOS design (the manual page is installed as one).
set(VORNSTRIP_DOC_PAGES docs/design.md docs/platforms.md docs/speed.md docs/differences.md)

# Installing and packing take the build as it stands instead of building first: the package test
# packs the tree while its other tests run from it, and must never relink a test program under
# them. Build before `cmake --install` or `cpack`.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY TRUE)

# "1.00ß" on the program's own screen; the tilde sorts a beta before a later 1.00.
set(VORNSTRIP_PACKAGE_VERSION "1.00~beta")

set(VORNSTRIP_MAINTAINER "VORN File Stripper contributors <vornstrip@example.org>"
  CACHE STRING "Maintainer named in the packages")

set(CPACK_PACKAGE_NAME vornstrip)
set(CPACK_PACKAGE_VERSION "${VORNSTRIP_PACKAGE_VERSION}")
set(CPACK_PACKAGE_VENDOR "The VORN Project")
set(CPACK_PACKAGE_CONTACT "${VORNSTRIP_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
  "strip colour codes and control bytes from bulletin-board text files")
set(CPACK_RESOURCE_FILE_README ${CMAKE_CURRENT_SOURCE_DIR}/README.md)
set(CPACK_RESOURCE_FILE_LICENSE ${CMAKE_CURRENT_SOURCE_DIR}/LICENSE)
set(CPACK_STRIP_FILES ON)

if(WIN32)
  # A zip to unpack anywhere: the program and its two texts side by side in one folder, and the
  # pages in a docs folder below it, where the README's links to them lead.
  install(TARGETS vornstrip RUNTIME DESTINATION .)
  install(FILES README.md LICENSE DESTINATION .)
  install(FILES ${VORNSTRIP_DOC_PAGES} DESTINATION docs)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_FILE_NAME "vornstrip-${VORNSTRIP_PACKAGE_VERSION}-win64")
  include(CPack)
  return()
endif()

install(TARGETS vornstrip RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES README.md ${VORNSTRIP_DOC_PAGES} DESTINATION ${CMAKE_INSTALL_DOCDIR})

# Debian keeps manual pages and changelogs compressed; -n leaves the name and time out of the
# header so that the same text always gives the same bytes.
find_program(VORNSTRIP_GZIP gzip)
configure_file(packaging/debian/changelog.in ${CMAKE_CURRENT_BINARY_DIR}/changelog @ONLY)
if(VORNSTRIP_GZIP)
  set(manual_page ${CMAKE_CURRENT_BINARY_DIR}/vornstrip.1.gz)
  set(changelog ${CMAKE_CURRENT_BINARY_DIR}/changelog.gz)
  add_custom_command(OUTPUT ${manual_page}
    COMMAND ${VORNSTRIP_GZIP} -9 -n -c ${CMAKE_CURRENT_SOURCE_DIR}/docs/vornstrip.1 > ${manual_page}
    DEPENDS docs/vornstrip.1
    COMMENT "Compressing the manual page")
  add_custom_command(OUTPUT ${changelog}
    COMMAND ${VORNSTRIP_GZIP} -9 -n -c ${CMAKE_CURRENT_BINARY_DIR}/changelog > ${changelog}
    DEPENDS ${CMAKE_CURRENT_BINARY_DIR}/changelog
    COMMENT "Compressing the changelog")
  add_custom_target(vornstrip_package_texts ALL DEPENDS ${manual_page} ${changelog})
else()
  set(manual_page ${CMAKE_CURRENT_SOURCE_DIR}/docs/vornstrip.1)
  set(changelog ${CMAKE_CURRENT_BINARY_DIR}/changelog)
endif()
install(FILES ${manual_page} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${changelog} packaging/debian/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})
# A static-pie program is an ELF file of the shared-object type with no dynamic section, which
# lintian takes for a shared library that lacks its prerequisites; the override says it is not.
if(VORNSTRIP_LINKED_AS STREQUAL "static-pie")
  install(FILES packaging/debian/lintian-overrides
    DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/lintian/overrides RENAME vornstrip)
endif()

# Debian's description lines stay within 80 columns, each under a leading blank.
set(CPACK_PACKAGE_DESCRIPTION
  "vornstrip turns a colour-coded bulletin-board text file into a plain\n\
DOS text file: it removes every two-byte colour code and every control\n\
byte below 0x10 except LF, and ends each line in CR LF, exact to the byte\n\
on files of any size. While it works it draws a PC-style colour text\n\
screen with the file names, a progress bar and the elapsed time.")

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_VERSION "${VORNSTRIP_PACKAGE_VERSION}")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${VORNSTRIP_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The shared libraries the program links give the Depends line; a program linked statically (the
# default, see VORNSTRIP_LINK) needs none and gets no such line.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)

include(CPack)
