# What `cmake --install` puts in place and how `cpack` packs it: a Debian package (-G DEB) and a
# tarball (-G TGZ) holding the program, its manual page and the README.
include(GNUInstallDirs)

# Installing and packing take the build as it stands instead of building first: the package test
# packs the tree while its other tests run from it, and must never relink a test program under
# them. Build before `cmake --install` or `cpack`.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY TRUE)

install(TARGETS vornstrip RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})

# Debian keeps manual pages compressed; -n leaves the name and time out of the header so that the
# same page always gives the same bytes.
find_program(VORNSTRIP_GZIP gzip)
if(VORNSTRIP_GZIP)
  set(manual_page ${CMAKE_CURRENT_BINARY_DIR}/vornstrip.1.gz)
  add_custom_command(OUTPUT ${manual_page}
    COMMAND ${VORNSTRIP_GZIP} -9 -n -c ${CMAKE_CURRENT_SOURCE_DIR}/docs/vornstrip.1 > ${manual_page}
    DEPENDS docs/vornstrip.1
    COMMENT "Compressing the manual page")
  add_custom_target(vornstrip_manual_page ALL DEPENDS ${manual_page})
else()
  set(manual_page ${CMAKE_CURRENT_SOURCE_DIR}/docs/vornstrip.1)
endif()
install(FILES ${manual_page} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

set(VORNSTRIP_MAINTAINER "VORN File Stripper contributors <vornstrip@example.org>"
  CACHE STRING "Maintainer named in the packages")

set(CPACK_PACKAGE_NAME vornstrip)
set(CPACK_PACKAGE_VENDOR "The VORN Project")
set(CPACK_PACKAGE_CONTACT "${VORNSTRIP_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
  "strip colour codes and control bytes from bulletin-board text files")
set(CPACK_PACKAGE_DESCRIPTION
  "vornstrip turns a colour-coded bulletin-board text file into a plain DOS text file: it\n\
removes every two-byte colour code and every control byte below 0x10 except LF, and ends\n\
each line in CR LF, exact to the byte on files of any size. While it works it draws a\n\
PC-style colour text screen with the file names, a progress bar and the elapsed time.")
set(CPACK_RESOURCE_FILE_README ${CMAKE_CURRENT_SOURCE_DIR}/README.md)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${VORNSTRIP_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The shared libraries the program links give the Depends line; a program linked statically (the
# default, see VORNSTRIP_LINK) needs none and gets no such line.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)

include(CPack)
