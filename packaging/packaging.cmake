# Installing Ventorel like any desktop program: `cmake --install` puts the three programs, the
# desktop entry, the MIME type of the flight logs, the icons and the manual pages where
# GNUInstallDirs and the freedesktop.org layout want them, and `cpack` turns the same install
# rules into a Debian package. Installed under /usr, the package needs no scripts of its own:
# the triggers of shared-mime-info, desktop-file-utils, the hicolor icon cache and man-db pick
# the files up from their folders.
include(GNUInstallDirs)

set(_packaging_dir ${CMAKE_CURRENT_LIST_DIR})
set(_packaging_programs)
foreach(_program ventorel ventorel-export ventorel-flightgen)
  if(TARGET ${_program})
    list(APPEND _packaging_programs ${_program})
  endif()
endforeach()
install(TARGETS ${_packaging_programs} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# A stripping install (`cmake --install --strip`, and cpack, which strips) also drops the
# compiler's .comment section, which strip keeps: Debian ships programs without it.
install(CODE "
  if(CMAKE_INSTALL_DO_STRIP)
    foreach(_program ${_packaging_programs})
      execute_process(COMMAND \"${CMAKE_STRIP}\" --remove-section=.comment
                              \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/\${_program}\"
                      COMMAND_ERROR_IS_FATAL ANY)
    endforeach()
  endif()")

# The window program's desktop entry, its icon in every size and the MIME type it opens.
if(TARGET ventorel)
  install(FILES ${_packaging_dir}/ventorel.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  install(FILES ${_packaging_dir}/ventorel-mime.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages
          RENAME ventorel.xml)
  # The PNGs are rendered from the SVG drawings by icons/render.sh and kept in the repository.
  foreach(_size 16 32 48 64 128 256)
    install(FILES ${_packaging_dir}/icons/ventorel-${_size}.png
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${_size}x${_size}/apps RENAME ventorel.png)
  endforeach()
  install(FILES ${_packaging_dir}/icons/ventorel.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
endif()

# Manual pages: the version filled in, gzipped as Debian keeps them (-n: no name or time stamp in
# the archive, so that the same page gives the same bytes).
set(_packaging_manpages)
foreach(_program IN LISTS _packaging_programs)
  set(_page ${CMAKE_BINARY_DIR}/packaging/man/${_program}.1)
  configure_file(${_packaging_dir}/man/${_program}.1.in ${_page} @ONLY)
  add_custom_command(OUTPUT ${_page}.gz
    COMMAND gzip -9 -n -c ${_page} > ${_page}.gz
    DEPENDS ${_page} ${_packaging_dir}/man/${_program}.1.in
    COMMENT "Compressing the manual page ${_program}.1"
    VERBATIM)
  list(APPEND _packaging_manpages ${_page}.gz)
endforeach()
add_custom_target(ventorel_manpages ALL DEPENDS ${_packaging_manpages})
install(FILES ${_packaging_manpages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

# What Debian keeps in every package's documentation folder: the licences of what the package
# holds (machine-readable, packaging/copyright) and, for a package of its own upstream, the
# changelog as changelog.gz. The folder is named after the package, not the CMake project.
set(_packaging_docdir ${CMAKE_INSTALL_DATADIR}/doc/ventorel)
set(_packaging_changelog ${CMAKE_BINARY_DIR}/packaging/changelog.gz)
add_custom_command(OUTPUT ${_packaging_changelog}
  COMMAND gzip -9 -n -c ${_packaging_dir}/changelog > ${_packaging_changelog}
  DEPENDS ${_packaging_dir}/changelog
  COMMENT "Compressing the changelog"
  VERBATIM)
add_custom_target(ventorel_changelog ALL DEPENDS ${_packaging_changelog})
install(FILES ${_packaging_dir}/copyright ${_packaging_changelog} DESTINATION ${_packaging_docdir})

# The Debian package: `make package` runs cpack on a release build of the programs alone.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ventorel)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The Ventorel developers")
set(CPACK_PACKAGE_CONTACT "The Ventorel developers <maintainers@ventorel.example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "flight log viewer and converter for the AEO APACHE OSD")
# Newlines become the continuation lines of the Debian description.
set(CPACK_PACKAGE_DESCRIPTION [[
Ventorel reads the binary flight logs (.r files) that the AEO APACHE OSD
on-screen display records during a flight, draws altitude, speed, battery
voltage, current, video battery and temperature as charts with a value cursor,
and exports the flight as a spreadsheet report (OpenDocument .ods or Excel 2003
XML), a KML flight path, a GPX track or CSV.
ventorel-export converts many logs at once and prints flight summaries;
ventorel-flightgen writes sample logs.]])
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${CPACK_PACKAGE_CONTACT}")
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://ventorel.example.org/")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
include(CPack)
