# Installing and packaging: `cmake --install build/release --prefix /usr` lays out the game as a
# distribution would, and `cpack` (in the build folder) wraps that in three Debian packages:
#   vireon        the game (/usr/games/vireon), desktop entry, icons, metadata, manual page
#   vireon-data   its content, levels and level packages (architecture-independent)
#   vireon-tools  songgen and the content server, with their manual pages
# The programs find their content at run time (<prefix>/share/vireon/content, see
# engine/io Paths::ContentRoots), so the tree can be installed under any prefix.
include(GNUInstallDirs)
set(doc_root ${CMAKE_INSTALL_DATAROOTDIR}/doc)

install(TARGETS vireon RUNTIME DESTINATION games COMPONENT game)
install(TARGETS vireon-songgen vireon-content-server RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
        COMPONENT tools)

# The content: the shipped folder and what the build generated (songs, scenes, sprites) in one.
set(content_dest ${CMAKE_INSTALL_DATADIR}/vireon/content)
install(DIRECTORY ${CMAKE_SOURCE_DIR}/content/ DESTINATION ${content_dest} COMPONENT data
        PATTERN "*.py" EXCLUDE)
install(DIRECTORY ${CMAKE_BINARY_DIR}/content/ DESTINATION ${content_dest} OPTIONAL COMPONENT data
        PATTERN "Fixtures" EXCLUDE)
# The downloadable levels and the promotion host as the content server serves them:
#   vireon-content-server --root /usr/share/vireon/server --port 8080
install(DIRECTORY ${CMAKE_BINARY_DIR}/server/ DESTINATION ${CMAKE_INSTALL_DATADIR}/vireon/server
        OPTIONAL COMPONENT data)

# The desktop: entry, icons (drawn at build time with the sprites), AppStream metadata.
set(VIREON_APP_ID io.github.vireon_game.Vireon)
# Where the game lives on the web. The project has no site of its own, so by default nothing
# points anywhere; a packager who has one sets these (docs/releasing.md). The metainfo's homepage,
# bug tracker and screenshots and the packages' Homepage field follow them.
set(VIREON_HOMEPAGE_URL "" CACHE STRING "The game's home page, https (metainfo, packages); empty: none")
set(VIREON_BUGTRACKER_URL "" CACHE STRING "Where players report bugs, https (metainfo); empty: none")
set(VIREON_SCREENSHOTS_URL "" CACHE STRING
    "https folder holding Minuet.png and City.png (docs/levels) for the metainfo; empty: none")
set(VIREON_URLS_XML "")
set(VIREON_SCREENSHOTS_XML "")
foreach(kind HOMEPAGE BUGTRACKER SCREENSHOTS)
  set(url "${VIREON_${kind}_URL}")
  if(url AND NOT url MATCHES "^https://[^ <>&\"]+$")
    message(FATAL_ERROR "VIREON_${kind}_URL must be an https address: '${url}'")
  endif()
endforeach()
if(VIREON_HOMEPAGE_URL)
  string(APPEND VIREON_URLS_XML "  <url type=\"homepage\">${VIREON_HOMEPAGE_URL}</url>\n")
endif()
if(VIREON_BUGTRACKER_URL)
  string(APPEND VIREON_URLS_XML "  <url type=\"bugtracker\">${VIREON_BUGTRACKER_URL}</url>\n")
endif()
if(VIREON_SCREENSHOTS_URL)
  string(REGEX REPLACE "/+$" "" shots "${VIREON_SCREENSHOTS_URL}")
  string(CONCAT VIREON_SCREENSHOTS_XML
         "  <screenshots>\n"
         "    <screenshot type=\"default\">\n"
         "      <caption>The first level, Minuet</caption>\n"
         "      <image>${shots}/Minuet.png</image>\n"
         "    </screenshot>\n"
         "    <screenshot>\n"
         "      <caption>A turn in the level City</caption>\n"
         "      <image>${shots}/City.png</image>\n"
         "    </screenshot>\n"
         "  </screenshots>\n")
endif()
install(FILES ${CMAKE_SOURCE_DIR}/packaging/vireon.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications RENAME ${VIREON_APP_ID}.desktop
        COMPONENT game)
set(VIREON_ICON_DIR ${CMAKE_BINARY_DIR}/packaging/icons)
add_custom_command(
  OUTPUT ${VIREON_ICON_DIR}/scalable/apps/vireon.svg
  COMMAND vireon_uiart --icons ${VIREON_ICON_DIR}
  DEPENDS vireon_uiart
  COMMENT "Drawing the desktop icons")
add_custom_target(desktop_icons ALL DEPENDS ${VIREON_ICON_DIR}/scalable/apps/vireon.svg)
install(DIRECTORY ${VIREON_ICON_DIR}/ DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor
        COMPONENT game)
# The metainfo's releases come from CHANGELOG.md: each "## VERSION (YYYY-MM-DD)" heading, with
# the first plain line under it as the description. The newest must be the project's version
# (scripts/check-version, test version_agrees_everywhere).
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/CHANGELOG.md)
file(READ ${CMAKE_SOURCE_DIR}/CHANGELOG.md vireon_changelog)
string(REPLACE ";" "__SEMICOLON__" vireon_changelog "${vireon_changelog}")  # not a list separator
string(REPLACE "\n" ";" vireon_changelog_lines "${vireon_changelog}")
set(VIREON_RELEASES_XML "")
set(vireon_release_open OFF)
set(vireon_paragraph "")
set(vireon_paragraph_done ON)
# Ends the description paragraph being collected (if any) and appends it.
macro(vireon_end_paragraph)
  if(NOT vireon_paragraph_done AND vireon_paragraph)
    string(REPLACE "__SEMICOLON__" ";" text "${vireon_paragraph}")
    string(REPLACE "&" "&amp;" text "${text}")
    string(REPLACE "<" "&lt;" text "${text}")
    string(REPLACE ">" "&gt;" text "${text}")
    string(APPEND VIREON_RELEASES_XML
           "      <description>\n        <p>${text}</p>\n      </description>\n")
    set(vireon_paragraph_done ON)
  endif()
endmacro()
foreach(line IN LISTS vireon_changelog_lines)
  if(line MATCHES "^## ([0-9][^ ]*) \\(([0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9])\\)")
    set(version ${CMAKE_MATCH_1})
    set(date ${CMAKE_MATCH_2})
    vireon_end_paragraph()
    if(vireon_release_open)
      string(APPEND VIREON_RELEASES_XML "    </release>\n")
    endif()
    if(NOT VIREON_RELEASE_VERSION)
      set(VIREON_RELEASE_VERSION ${version})
    endif()
    string(APPEND VIREON_RELEASES_XML "    <release version=\"${version}\" date=\"${date}\">\n")
    set(vireon_release_open ON)
    set(vireon_paragraph "")
    set(vireon_paragraph_done OFF)
  elseif(NOT vireon_paragraph_done AND vireon_release_open)
    if(line MATCHES "^[A-Za-z]" OR (vireon_paragraph AND line MATCHES "^[^ #-]"))
      string(STRIP "${vireon_paragraph} ${line}" vireon_paragraph)
    elseif(vireon_paragraph OR line MATCHES "^(- |#)")
      vireon_end_paragraph()
      set(vireon_paragraph_done ON)
    endif()
  elseif(line MATCHES "^## ")
    vireon_end_paragraph()
  endif()
endforeach()
vireon_end_paragraph()
if(vireon_release_open)
  string(APPEND VIREON_RELEASES_XML "    </release>\n")
endif()
if(NOT VIREON_RELEASE_VERSION STREQUAL PROJECT_VERSION)
  message(WARNING "CHANGELOG.md's newest release is '${VIREON_RELEASE_VERSION}', the project's "
                  "version ${PROJECT_VERSION}: add its entry (docs/releasing.md)")
endif()
configure_file(${CMAKE_SOURCE_DIR}/packaging/vireon.metainfo.xml.in
               ${CMAKE_BINARY_DIR}/packaging/${VIREON_APP_ID}.metainfo.xml @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/packaging/${VIREON_APP_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo COMPONENT game)

# Manual pages from each program's --help (help2man), compressed as Debian wants them.
find_program(VIREON_HELP2MAN help2man)
find_program(VIREON_GZIP gzip)
set(VIREON_MAN_DIR ${CMAKE_BINARY_DIR}/packaging/man)
set(man_pages "")
# vireon_man(TARGET SECTION COMPONENT "what it is")
function(vireon_man target section component what)
  if(NOT VIREON_HELP2MAN OR NOT VIREON_GZIP)
    return()
  endif()
  set(page ${VIREON_MAN_DIR}/${target}.${section})
  add_custom_command(
    OUTPUT ${page}.gz
    COMMAND ${CMAKE_COMMAND} -E make_directory ${VIREON_MAN_DIR}
    COMMAND ${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=1798934400
            ${VIREON_HELP2MAN} --no-info --no-discard-stderr --section=${section}
            --name=${what} --output=${page} $<TARGET_FILE:${target}>
    COMMAND ${VIREON_GZIP} -9nf ${page}
    DEPENDS ${target}
    COMMENT "Manual page of ${target}"
    VERBATIM)
  set_property(GLOBAL APPEND PROPERTY VIREON_MAN_PAGES ${page}.gz)
  install(FILES ${page}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man${section} COMPONENT ${component})
endfunction()
vireon_man(vireon 6 game "rhythm game: steer a line through a track in time with the music")
vireon_man(vireon-songgen 1 tools "render the game's songs from their note files")
vireon_man(vireon-content-server 1 tools "serve the game's content folder over HTTP for development")
get_property(man_pages GLOBAL PROPERTY VIREON_MAN_PAGES)
if(man_pages)
  add_custom_target(man_pages ALL DEPENDS ${man_pages})
endif()

# Each package's documentation folder: the machine-readable copyright and the changelog.
set(VIREON_CHANGELOG ${CMAKE_BINARY_DIR}/packaging/changelog.gz)
add_custom_command(
  OUTPUT ${VIREON_CHANGELOG}
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/packaging/changelog
          ${CMAKE_BINARY_DIR}/packaging/changelog
  COMMAND ${VIREON_GZIP} -9nf ${CMAKE_BINARY_DIR}/packaging/changelog
  DEPENDS ${CMAKE_SOURCE_DIR}/packaging/changelog)
add_custom_target(package_changelog ALL DEPENDS ${VIREON_CHANGELOG})
foreach(pair game:vireon data:vireon-data tools:vireon-tools)
  string(REPLACE ":" ";" pair ${pair})
  list(GET pair 0 component)
  list(GET pair 1 package)
  install(FILES ${CMAKE_SOURCE_DIR}/packaging/copyright ${VIREON_CHANGELOG}
          DESTINATION ${doc_root}/${package} COMPONENT ${component})
endforeach()

# The packages. Hardening and debug information come from the build's flags (cmake/Vireon.cmake);
# CPack strips the programs itself and keeps their debug information in -dbgsym packages (it
# finds nothing to keep once CPACK_STRIP_FILES has stripped them first).
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vireon)
set(CPACK_PACKAGE_VENDOR "Vireon developers")
set(CPACK_PACKAGE_CONTACT "Vireon developers <vireon-developers@users.noreply.github.com>")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_RESOURCE_FILE_LICENSE ${CMAKE_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL game data tools)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
if(VIREON_HOMEPAGE_URL)
  set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${VIREON_HOMEPAGE_URL}")
endif()
set(CPACK_DEBIAN_DEBUGINFO_PACKAGE ON)
set(CPACK_DEBIAN_GAME_DEBUGINFO_PACKAGE ON)
set(CPACK_DEBIAN_TOOLS_DEBUGINFO_PACKAGE ON)
set(CPACK_STRIP_FILES OFF)

set(CPACK_DEBIAN_GAME_PACKAGE_NAME vireon)
set(CPACK_DEBIAN_GAME_PACKAGE_SECTION games)
# Loaded at run time rather than linked: the interface font and the GL driver.
set(CPACK_DEBIAN_GAME_PACKAGE_DEPENDS
    "vireon-data (= ${PROJECT_VERSION}), fonts-wqy-microhei, libgl1, libgl1-mesa-dri")
set(CPACK_COMPONENT_GAME_DESCRIPTION
    "rhythm game: a line runs through a 3D track in step with a song
A line runs through a three-dimensional track in step with a song and turns
on a tap. Six levels, each a song of its own, with gems, crowns, checkpoints,
skins, achievements, a daily sign-in and a lucky wheel. Plays with a mouse,
the keyboard or a game controller.")

set(CPACK_DEBIAN_DATA_PACKAGE_NAME vireon-data)
set(CPACK_DEBIAN_DATA_PACKAGE_SECTION games)
set(CPACK_DEBIAN_DATA_PACKAGE_ARCHITECTURE all)
set(CPACK_DEBIAN_DATA_PACKAGE_SHLIBDEPS OFF)
set(CPACK_DEBIAN_DATA_DEBUGINFO_PACKAGE OFF)
set(CPACK_DEBIAN_DATA_PACKAGE_RECOMMENDS vireon)
set(CPACK_COMPONENT_DATA_DESCRIPTION
    "rhythm game: a line runs through a 3D track in step with a song (data)
The content of the game Vireon: scenes, songs, sprites, panel templates and
tables, and the downloadable levels as its content server serves them.")

set(CPACK_DEBIAN_TOOLS_PACKAGE_NAME vireon-tools)
set(CPACK_DEBIAN_TOOLS_PACKAGE_SECTION devel)
# songgen drives FluidSynth and SoX with a General MIDI soundfont.
set(CPACK_DEBIAN_TOOLS_PACKAGE_DEPENDS "fluidsynth, fluid-soundfont-gm, sox, libsox-fmt-all")
set(CPACK_COMPONENT_TOOLS_DESCRIPTION
    "content tools of the rhythm game Vireon
vireon-songgen renders the game's songs and effects from their note files
with FluidSynth and SoX; vireon-content-server serves a content folder over
HTTP on the loopback interface, with Range requests and faults on demand.")
include(CPack)
