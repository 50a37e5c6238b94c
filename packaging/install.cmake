# Installing the game like a desktop game: `cmake --install build --prefix DIR` puts
#
#   bin/terminus                                    the game
#   share/terminus/                                 its content (found relative to bin/)
#   share/terminus/locale/<code>.mo                 the compiled message catalogues
#   share/applications/<id>.desktop                 the menu entry
#   share/metainfo/<id>.metainfo.xml                AppStream metadata
#   share/icons/hicolor/<N>x<N>/apps/<id>.png       icons drawn by tools/make-icons,
#   share/icons/hicolor/scalable/apps/<id>.svg      and the same emblem as SVG
#   share/man/man6/terminus.6                       the man page, made from --help
#
# (the folders are GNUInstallDirs', so a packager may move them; keep them relative to the
# prefix). docs/install.md says what a packager sets.

set(TERMINUS_APP_ID "org.example.Terminus" CACHE STRING
    "Reverse-DNS id of the desktop entry, the metadata and the icons; a packager sets the real one")
set(TERMINUS_HOMEPAGE "https://terminus.example" CACHE STRING "The game's homepage, an https URL, for the metadata")
set(TERMINUS_SCREENSHOTS_URL "" CACHE STRING
    "https URL where docs/screenshots/ is published (empty: <TERMINUS_HOMEPAGE>/screenshots)")
set(TERMINUS_ICON_SIZES 16 32 48 64 128 256)

# TERMINUS_RELEASE_DATE (YYYY-MM-DD) as seconds since 1970 at midnight UTC, for tools that
# read SOURCE_DATE_EPOCH (days from the civil date, the usual proleptic Gregorian formula).
if(NOT TERMINUS_RELEASE_DATE MATCHES "^([0-9][0-9][0-9][0-9])-0?([0-9]+)-0?([0-9]+)$")
  message(FATAL_ERROR "TERMINUS_RELEASE_DATE '${TERMINUS_RELEASE_DATE}' is not YYYY-MM-DD")
endif()
set(year ${CMAKE_MATCH_1})
set(month ${CMAKE_MATCH_2})
set(day ${CMAKE_MATCH_3})
if(month LESS_EQUAL 2)
  math(EXPR year "${year} - 1")
endif()
math(EXPR yoe "${year} % 400")
math(EXPR doy "(153 * ((${month} + 9) % 12) + 2) / 5 + ${day} - 1")
math(EXPR doe "${yoe} * 365 + ${yoe} / 4 - ${yoe} / 100 + ${doy}")
math(EXPR TERMINUS_RELEASE_EPOCH "((${year} / 400) * 146097 + ${doe} - 719468) * 86400")

set(TERMINUS_SCREENSHOTS_URL_RESOLVED ${TERMINUS_SCREENSHOTS_URL})
if(NOT TERMINUS_SCREENSHOTS_URL_RESOLVED)
  set(TERMINUS_SCREENSHOTS_URL_RESOLVED ${TERMINUS_HOMEPAGE}/screenshots)
endif()
configure_file(${CMAKE_SOURCE_DIR}/packaging/terminus.desktop.in
               ${CMAKE_BINARY_DIR}/packaging/${TERMINUS_APP_ID}.desktop @ONLY)
configure_file(${CMAKE_SOURCE_DIR}/packaging/terminus.metainfo.xml.in
               ${CMAKE_BINARY_DIR}/packaging/${TERMINUS_APP_ID}.metainfo.xml @ONLY)

install(TARGETS terminus RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(DIRECTORY ${CMAKE_SOURCE_DIR}/content/ DESTINATION ${TERMINUS_INSTALL_CONTENT_DIR})
install(FILES ${TERMINUS_MO_FILES} DESTINATION ${TERMINUS_INSTALL_CONTENT_DIR}/locale)
install(FILES ${CMAKE_BINARY_DIR}/packaging/${TERMINUS_APP_ID}.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_BINARY_DIR}/packaging/${TERMINUS_APP_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
foreach(size ${TERMINUS_ICON_SIZES})
  install(FILES ${CMAKE_SOURCE_DIR}/packaging/icons/${size}x${size}/terminus.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps RENAME ${TERMINUS_APP_ID}.png)
endforeach()
install(FILES ${CMAKE_SOURCE_DIR}/packaging/icons/scalable/terminus.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps RENAME ${TERMINUS_APP_ID}.svg)

# The man page is help2man's reading of `terminus --help` and `--version`, with the sections
# of packaging/terminus.h2m added. Its date is the release's, so rebuilding gives the same page.
find_program(TERMINUS_HELP2MAN help2man)
if(TERMINUS_HELP2MAN)
  set(manpage ${CMAKE_BINARY_DIR}/packaging/terminus.6)
  add_custom_command(OUTPUT ${manpage}
    COMMAND ${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=${TERMINUS_RELEASE_EPOCH} LC_ALL=C LANGUAGE=
            ${TERMINUS_HELP2MAN} --no-info --section=6 --manual=Games
            "--name=a bus route and jeep checkpoint driving game"
            --include=${CMAKE_SOURCE_DIR}/packaging/terminus.h2m --output=${manpage} $<TARGET_FILE:terminus>
    DEPENDS terminus ${CMAKE_SOURCE_DIR}/packaging/terminus.h2m
    COMMENT "Writing the man page from terminus --help"
    VERBATIM)
  add_custom_target(terminus_manpage ALL DEPENDS ${manpage})
  install(FILES ${manpage} DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
else()
  message(WARNING "help2man not found (Debian package help2man): the man page is neither built nor installed")
endif()
