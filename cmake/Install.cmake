# Installing and packaging: `cmake --install build/release --prefix /usr` lays out the game as a
# distribution would, and `cpack -G DEB` (in the build folder) wraps that in a Debian package.
# The programs find their content at run time (<prefix>/share/vireon/content, see
# engine/io Paths::ContentRoots), so the tree can be installed under any prefix.
include(GNUInstallDirs)

install(TARGETS vireon vireon-songgen vireon-content-server
        RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# The content: the shipped folder and what the build generated (songs, scenes, sprites) in one.
set(content_dest ${CMAKE_INSTALL_DATADIR}/vireon/content)
install(DIRECTORY ${CMAKE_SOURCE_DIR}/content/ DESTINATION ${content_dest}
        PATTERN "*.py" EXCLUDE)
install(DIRECTORY ${CMAKE_BINARY_DIR}/content/ DESTINATION ${content_dest} OPTIONAL
        PATTERN "Fixtures" EXCLUDE)
# The downloadable levels as the content server serves them:
#   vireon-content-server --root /usr/share/vireon/server --port 8080
install(DIRECTORY ${CMAKE_BINARY_DIR}/server/ DESTINATION ${CMAKE_INSTALL_DATADIR}/vireon/server
        OPTIONAL)

# The desktop: entry, icon (drawn at build time with the sprites), AppStream metadata.
install(FILES ${CMAKE_SOURCE_DIR}/packaging/vireon.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_BINARY_DIR}/content/UI/app_icon.png
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/256x256/apps RENAME vireon.png OPTIONAL)
configure_file(${CMAKE_SOURCE_DIR}/packaging/vireon.metainfo.xml.in
               ${CMAKE_BINARY_DIR}/packaging/vireon.metainfo.xml @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/packaging/vireon.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${CMAKE_SOURCE_DIR}/LICENSE DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/vireon
        RENAME copyright)

set(CPACK_PACKAGE_NAME vireon)
set(CPACK_PACKAGE_VENDOR "Vireon developers")
set(CPACK_PACKAGE_CONTACT "Vireon developers <vireon@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "rhythm game: a line runs through a 3D track in step with a song")
set(CPACK_PACKAGE_DESCRIPTION
    "A line runs through a three-dimensional track in step with a song and turns on a tap. \
Six levels, each a song of its own, with gems, crowns, checkpoints and skins.")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_RESOURCE_FILE_LICENSE ${CMAKE_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Loaded at run time rather than linked: the UI font and the GL driver.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-wqy-microhei, libgl1, libgl1-mesa-dri")
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://example.invalid/vireon")
# Only the game's own files: the build's tests and benchmarks are not installed.
set(CPACK_STRIP_FILES ON)
include(CPack)
