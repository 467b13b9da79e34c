# Installing the desktop build (`cmake --install`) and packing it as a .deb (`cpack -G DEB`):
# the binary in bin/, what it reads at run time in share/romp/, a desktop entry and its icon.
include(GNUInstallDirs)

# The binary finds its files from its own folder (app/main.cpp), so that the installed tree
# works wherever it is moved or unpacked.
file(RELATIVE_PATH ROMP_INSTALLED_ASSETS ${CMAKE_INSTALL_FULL_BINDIR} ${CMAKE_INSTALL_FULL_DATADIR}/romp)
target_compile_definitions(romp PRIVATE ROMP_INSTALLED_ASSETS="${ROMP_INSTALLED_ASSETS}")

install(TARGETS romp RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The libraries, their pictures and the sounds; contract.json and README.md are for the
# developers and their tests, not read by the toy.
install(FILES ${CMAKE_SOURCE_DIR}/assets/library.json ${CMAKE_SOURCE_DIR}/assets/quit-50fps.json
        DESTINATION ${CMAKE_INSTALL_DATADIR}/romp)
# The pictures: their SVGs, which the installed toy rasterises as each screen needs them (on the
# desktop lighter and quicker to the title than whole pages), or the build's atlas pages
# (atlas/<S>x/: index.json and its pages, drawn from without librsvg), or both.
set(ROMP_INSTALL_PICTURES SVG CACHE STRING "The pictures installed: SVG, PAGES (atlas pages only) or PAGES_AND_SVG")
set_property(CACHE ROMP_INSTALL_PICTURES PROPERTY STRINGS SVG PAGES PAGES_AND_SVG)
if(NOT ROMP_INSTALL_PICTURES MATCHES "^(SVG|PAGES|PAGES_AND_SVG)$")
  message(FATAL_ERROR "ROMP_INSTALL_PICTURES is SVG, PAGES or PAGES_AND_SVG, not ${ROMP_INSTALL_PICTURES}")
endif()
if(ROMP_INSTALL_PICTURES MATCHES "PAGES")
  set(ROMP_INSTALL_PAGES ON CACHE INTERNAL "the pictures' atlas pages installed")
  install(DIRECTORY ${ROMP_ATLAS_DIR} DESTINATION ${CMAKE_INSTALL_DATADIR}/romp
          FILES_MATCHING PATTERN "index.json" PATTERN "*.png")
else()
  set(ROMP_INSTALL_PAGES OFF CACHE INTERNAL "the pictures' atlas pages installed")
endif()
if(ROMP_INSTALL_PICTURES MATCHES "SVG")
  set(ROMP_INSTALL_PAGES_ONLY OFF CACHE INTERNAL "the pictures installed as atlas pages only")
  install(DIRECTORY ${CMAKE_SOURCE_DIR}/assets/pictures ${CMAKE_SOURCE_DIR}/assets/quit
          DESTINATION ${CMAKE_INSTALL_DATADIR}/romp FILES_MATCHING PATTERN "*.svg" PATTERN "*.png")
else()
  set(ROMP_INSTALL_PAGES_ONLY ON CACHE INTERNAL "the pictures installed as atlas pages only")
endif()
install(DIRECTORY ${CMAKE_SOURCE_DIR}/assets/son
        DESTINATION ${CMAKE_INSTALL_DATADIR}/romp FILES_MATCHING PATTERN "*.mp3")
install(FILES ${CMAKE_SOURCE_DIR}/cmake/romp.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_SOURCE_DIR}/assets/icon/romp.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
foreach(size 48 64 128 256)
  install(FILES ${CMAKE_SOURCE_DIR}/assets/icon/romp-${size}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps RENAME romp.png)
endforeach()

# --- The Debian package: romp_<version>_<arch>.deb.
set(ROMP_PACKAGE_MAINTAINER "Romp packaging <packages@studio-mirou.example>" CACHE STRING
    "The Maintainer field of the .deb: a team's name and address")
set(CPACK_PACKAGE_NAME romp)
set(CPACK_PACKAGE_VENDOR "Romp")
set(CPACK_PACKAGE_CONTACT "${ROMP_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "touch toy for small children")
# The long description under the summary; CPack indents its lines for the control file.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Five animals to drag onto swings, slides, boats and trains in a park, a beach,
a town and a countryside. Nothing to read and nothing to win: every touch makes
something move or sing.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_STRIP_FILES ON)
# dpkg-shlibdeps finds what the binary links (SDL2, libmpg123, the C++ runtime); these are
# loaded with dlopen when first needed (platform/sdl/sdl_libs.cpp, platform/raster.cpp,
# platform/sdl/net_curl.cpp), which it cannot see. The versions are the first with every
# function the toy looks up.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libsdl2-mixer-2.0-0 (>= 2.0.2), libsdl2-image-2.0-0 (>= 2.0.0), libcurl4")
# librsvg only while the installed toy rasterises SVGs itself.
if(NOT ROMP_INSTALL_PAGES_ONLY)
  string(APPEND CPACK_DEBIAN_PACKAGE_DEPENDS ", librsvg2-2 (>= 2.46)")
endif()
include(CPack)
