# The Debian package that `make package` builds with CPack from the install rules:
# the stripped program with its desktop entry, metainfo, icons and documents; with
# UPDATE_URL set, also the key and the maintainer scripts that add the apt source
# bringing updates (DebianUpdateSource.cmake, which CPack runs when it packs).

# The package's architecture is the machine's, as dpkg names it; knowing it here
# fixes the file name the tests look for.
find_program(DPKG dpkg REQUIRED)
execute_process(COMMAND ${DPKG} --print-architecture
  OUTPUT_VARIABLE DEB_ARCHITECTURE OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
set(DEB_FILE_NAME ${PROJECT_NAME}_${PROJECT_VERSION}_${DEB_ARCHITECTURE}.deb)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ${PROJECT_NAME})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT ${PACKAGE_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "mahjong solitaire game Corvadel in a desktop window")
# CPack indents each line for the control file and turns the empty one into " .".
set(CPACK_PACKAGE_DESCRIPTION [[
Corvadel Solitaire is a mahjong solitaire game: clear the board by matching
pairs of free tiles. This package opens the game in a window of its own and
lists it with its icon in the desktop's application menu. Links that lead
away from the game, and checkout pages, open in the default web browser.

The game is played online: it needs a connection to the Internet.]])
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME ${DEB_FILE_NAME})
set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE ${DEB_ARCHITECTURE})
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE https://${SITE_DOMAIN}/)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The program hands outside links to xdg-open; pages' SVG images are decoded by
# the image loader librsvg2-common installs, which no library links to, in the
# image decoder the program runs inside bubblewrap.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "xdg-utils, librsvg2-common, bubblewrap")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)

# Read when CPack packs, so that `cpack -D CPACK_UPDATE_URL=... -D CPACK_UPDATE_KEY=...`
# can make a package for another repository from the same build (the tests do).
set(CPACK_UPDATE_URL ${UPDATE_URL})
set(CPACK_UPDATE_KEY ${UPDATE_KEY})
set(CPACK_UPDATE_TEMPLATES ${CMAKE_CURRENT_LIST_DIR}/debian)
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_LIST_DIR}/DebianUpdateSource.cmake)

include(CPack)
