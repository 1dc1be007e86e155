# The windows' texts in other languages: Qt Linguist catalogues (resources/translations/
# orv_<language>.ts), compiled by lrelease into translations/ beside the windows' program,
# where it looks for them (core/DataFolder.h), and installed with its other data.
# `cmake --build build --target update-translations` runs lupdate over the sources, which
# adds new texts to the catalogues and drops the gone ones.
set(ORV_LANGUAGES de fr)

set(qt_tools ${QT6_INSTALL_PREFIX}/${QT6_INSTALL_BINS} ${QT6_INSTALL_PREFIX}/${QT6_INSTALL_LIBEXECS})
find_program(ORV_LRELEASE NAMES lrelease lrelease-qt6 HINTS ${qt_tools} REQUIRED)
find_program(ORV_LUPDATE NAMES lupdate lupdate-qt6 HINTS ${qt_tools} REQUIRED)

set(qm_files "")
set(ts_files "")
foreach(language ${ORV_LANGUAGES})
    set(ts ${PROJECT_SOURCE_DIR}/resources/translations/orv_${language}.ts)
    set(qm ${PROJECT_BINARY_DIR}/translations/orv_${language}.qm)
    add_custom_command(OUTPUT ${qm}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/translations
        COMMAND ${ORV_LRELEASE} -silent ${ts} -qm ${qm}
        DEPENDS ${ts} VERBATIM)
    list(APPEND qm_files ${qm})
    list(APPEND ts_files ${ts})
endforeach()
add_custom_target(orv-translations ALL DEPENDS ${qm_files})
add_dependencies(orv-gui orv-translations)
install(FILES ${qm_files} DESTINATION ${ORV_DATA_INSTALL_DIR}/translations)

# The folders whose texts the catalogues hold (tests/translations.py checks them too).
set(ORV_TEXT_FOLDERS core settings pictures widgets x11 clipboard wayland desktop capture print
    frame remote app)
list(TRANSFORM ORV_TEXT_FOLDERS PREPEND ${PROJECT_SOURCE_DIR}/)
add_custom_target(update-translations
    COMMAND ${ORV_LUPDATE} -silent -I ${PROJECT_SOURCE_DIR} -locations none -no-obsolete
            ${ORV_TEXT_FOLDERS} -ts ${ts_files}
    WORKING_DIRECTORY ${PROJECT_SOURCE_DIR} VERBATIM)
