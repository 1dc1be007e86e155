# Installing orv: the program, its help book, the icon in every size, the desktop entry
# and the AppStream data; and a Debian package of all of it through CPack.

set(ORV_ICON_SIZES 16 32 48 64 128 256)

configure_file(${PROJECT_SOURCE_DIR}/resources/orv.metainfo.xml.in
               ${PROJECT_BINARY_DIR}/orv.metainfo.xml @ONLY)

install(TARGETS orv RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(TARGETS orv-gui orv-record RUNTIME DESTINATION ${ORV_GUI_INSTALL_DIR})
# The program looks for its help in this folder (ORV_HELP_INSTALL_DIR).
install(DIRECTORY ${PROJECT_SOURCE_DIR}/resources/help/ DESTINATION ${CMAKE_INSTALL_DATADIR}/orv/help)
foreach(size ${ORV_ICON_SIZES})
    install(FILES ${PROJECT_SOURCE_DIR}/resources/icons/orv-${size}.png
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
            RENAME orv.png)
endforeach()
install(FILES ${PROJECT_SOURCE_DIR}/resources/icons/orv.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES ${PROJECT_SOURCE_DIR}/resources/orv.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${PROJECT_SOURCE_DIR}/resources/completion/orv
        DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions)
install(FILES ${PROJECT_SOURCE_DIR}/resources/orv.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${PROJECT_BINARY_DIR}/orv.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# The Debian package: `cmake -DCMAKE_INSTALL_PREFIX=/usr ... && cpack` in the build folder.
# It installs under the prefix the program was built for, since the help folder is
# compiled into the program.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME orv)
set(CPACK_PACKAGE_VENDOR Quenmark)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "${ORV_EMAIL}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Measure, capture, save and print any part of the screen")
set(CPACK_PACKAGING_INSTALL_PREFIX ${CMAKE_INSTALL_PREFIX})
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Orvilo! maintainers <${ORV_EMAIL}>")
# The long description; CPack puts the summary above it and indents it.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Orvilo! places a hollow, always-on-top frame with pixel rulers
over any part of the screen and captures what shows through it,
or the whole screen, to the clipboard. A small skinnable remote
control shows the last capture, saves it as BMP or JPEG and prints
it at its screen size through a print preview.")
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${ORV_WEBSITE})
# Libraries come from dpkg-shlibdeps; Qt's X11 platform plugin is loaded at run time and
# so is named here. The browser opener shows the help; Liberation Sans draws the rulers.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils, fonts-liberation")
include(CPack)

if(ORV_TESTS)
    find_program(DESKTOP_FILE_VALIDATE desktop-file-validate REQUIRED)
    find_program(APPSTREAMCLI appstreamcli REQUIRED)
    add_test(NAME install.desktop_entry
             COMMAND ${DESKTOP_FILE_VALIDATE} ${PROJECT_SOURCE_DIR}/resources/orv.desktop)
    # The component id is the plain program name, which AppStream would rather see in
    # reverse-domain form; that is a matter of style, not an error.
    add_test(NAME install.metainfo
             COMMAND ${APPSTREAMCLI} validate --no-net
                     --override=cid-desktopapp-is-not-rdns=info
                     ${PROJECT_BINARY_DIR}/orv.metainfo.xml)
    add_test(NAME install.tree
             COMMAND ${CMAKE_COMMAND} -DBUILD=${PROJECT_BINARY_DIR}
                     -DPREFIX=${PROJECT_BINARY_DIR}/install-test
                     -DHELPDIR=${CMAKE_INSTALL_DATADIR}/orv/help -DDATADIR=${CMAKE_INSTALL_DATADIR}
                     -DBINDIR=${CMAKE_INSTALL_BINDIR} -DGUIDIR=${ORV_GUI_INSTALL_DIR}
                     "-DICON_SIZES=${ORV_ICON_SIZES}"
                     -DAPPSTREAMCLI=${APPSTREAMCLI}
                     -P ${PROJECT_SOURCE_DIR}/cmake/CheckInstall.cmake)
    set_tests_properties(install.desktop_entry install.metainfo install.tree
                         PROPERTIES LABELS logic)
endif()
