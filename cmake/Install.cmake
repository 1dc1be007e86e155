# Installing orv: the program, its help book, the icon in every size, the desktop entry
# and the AppStream data; and a Debian package of all of it through CPack.

set(ORV_ICON_SIZES 16 32 48 64 128 256)

configure_file(${PROJECT_SOURCE_DIR}/resources/${ORV_APP_ID}.metainfo.xml.in
               ${PROJECT_BINARY_DIR}/${ORV_APP_ID}.metainfo.xml @ONLY)
configure_file(${PROJECT_SOURCE_DIR}/resources/package/copyright.in
               ${PROJECT_BINARY_DIR}/package/copyright @ONLY)
configure_file(${PROJECT_SOURCE_DIR}/resources/package/changelog.in
               ${PROJECT_BINARY_DIR}/package/changelog @ONLY)
# The man page and the changelog go compressed, as Debian has them: gzip -9 without a
# name or a time in the header, so that the same text gives the same file.
set(ORV_COMPRESSED ${PROJECT_BINARY_DIR}/package/orv.1.gz ${PROJECT_BINARY_DIR}/package/changelog.gz)
add_custom_command(OUTPUT ${ORV_COMPRESSED}
    COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/resources/orv.1 package/orv.1
    COMMAND gzip -9nf package/orv.1
    COMMAND gzip -9nkf package/changelog
    DEPENDS ${PROJECT_SOURCE_DIR}/resources/orv.1 ${PROJECT_BINARY_DIR}/package/changelog
    WORKING_DIRECTORY ${PROJECT_BINARY_DIR} VERBATIM)
add_custom_target(orv-compressed-docs ALL DEPENDS ${ORV_COMPRESSED})

install(TARGETS orv RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(TARGETS orv-gui orv-record RUNTIME DESTINATION ${ORV_GUI_INSTALL_DIR})
# The windows' program finds these folders from its own (desktop/DataFolder.h).
install(DIRECTORY ${PROJECT_SOURCE_DIR}/resources/help/ DESTINATION ${ORV_DATA_INSTALL_DIR}/help)
foreach(size ${ORV_ICON_SIZES})
    install(FILES ${PROJECT_SOURCE_DIR}/resources/icons/orv-${size}.png
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
            RENAME orv.png)
endforeach()
install(FILES ${PROJECT_SOURCE_DIR}/resources/icons/orv.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES ${PROJECT_BINARY_DIR}/package/orv.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${PROJECT_SOURCE_DIR}/resources/completion/orv
        DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions)
install(FILES ${PROJECT_SOURCE_DIR}/resources/${ORV_APP_ID}.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${PROJECT_BINARY_DIR}/${ORV_APP_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${PROJECT_BINARY_DIR}/package/copyright ${PROJECT_BINARY_DIR}/package/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DOCDIR})

# The Debian package: `cpack` in the build folder. It installs under /usr whatever prefix
# the build folder has, as the installed tree finds its parts relative to its programs.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME orv)
set(CPACK_PACKAGE_VENDOR Quenmark)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "${ORV_EMAIL}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Measure, capture, save and print any part of the screen")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE
    GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Orvilo! maintainers <${ORV_EMAIL}>")
# The long description; CPack puts the summary above it and indents it.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Orvilo! places a hollow, always-on-top frame with pixel rulers
over any part of the screen and captures what shows through it,
or the whole screen, to the clipboard. A small skinnable remote
control shows the last capture, saves it as PNG, BMP or JPEG and prints
it at its screen size through a print preview.")
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${ORV_WEBSITE})
# Libraries come from dpkg-shlibdeps; Qt's X11 platform plugin is loaded at run time and
# so is named here. The browser opener shows the help; Liberation Sans draws the rulers;
# Qt's catalogues translate its own dialogs.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils, fonts-liberation, qt6-translations-l10n")
include(CPack)

if(ORV_TESTS)
    find_program(DESKTOP_FILE_VALIDATE desktop-file-validate REQUIRED)
    find_program(APPSTREAMCLI appstreamcli REQUIRED)
    add_test(NAME install.desktop_entry
             COMMAND ${DESKTOP_FILE_VALIDATE} ${PROJECT_SOURCE_DIR}/resources/${ORV_APP_ID}.desktop)
    add_test(NAME install.metainfo
             COMMAND ${APPSTREAMCLI} validate --no-net
                     ${PROJECT_BINARY_DIR}/${ORV_APP_ID}.metainfo.xml)
    add_test(NAME install.tree
             COMMAND ${CMAKE_COMMAND} -DBUILD=${PROJECT_BINARY_DIR}
                     -DPREFIX=${PROJECT_BINARY_DIR}/install-test
                     -DHELPDIR=${ORV_DATA_INSTALL_DIR}/help -DDATADIR=${CMAKE_INSTALL_DATADIR}
                     -DBINDIR=${CMAKE_INSTALL_BINDIR} -DGUIDIR=${ORV_GUI_INSTALL_DIR}
                     -DDOCDIR=${CMAKE_INSTALL_DOCDIR} -DAPPID=${ORV_APP_ID}
                     "-DICON_SIZES=${ORV_ICON_SIZES}"
                     -DAPPSTREAMCLI=${APPSTREAMCLI}
                     -P ${PROJECT_SOURCE_DIR}/cmake/CheckInstall.cmake)
    set_tests_properties(install.desktop_entry install.metainfo install.tree
                         PROPERTIES LABELS logic)
    # The package as a packager makes it: a release build of its own, with the default
    # prefix, then cpack, lintian and appstreamcli on what the package holds.
    add_test(NAME install.package
             COMMAND ${PROJECT_SOURCE_DIR}/tests/package.sh ${PROJECT_SOURCE_DIR}
                     ${PROJECT_BINARY_DIR}/package-test ${ORV_APP_ID})
    set_tests_properties(install.package PROPERTIES LABELS package SKIP_RETURN_CODE 77
                         TIMEOUT 900)
endif()
