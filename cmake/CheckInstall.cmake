# Installs the build into a scratch prefix and checks what a user's system gets: every
# file in its place, help pages whose links and anchors all resolve, help contexts that
# name existing pages, and a tree that AppStream accepts.
# cmake -DBUILD=... -DPREFIX=... -DHELPDIR=... -DDATADIR=... -DBINDIR=... -DGUIDIR=...
#       -DDOCDIR=... -DAPPID=... -DICON_SIZES=... -DAPPSTREAMCLI=... -P CheckInstall.cmake

file(REMOVE_RECURSE ${PREFIX})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD} --prefix ${PREFIX}
                RESULT_VARIABLE result OUTPUT_QUIET)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "cmake --install failed: ${result}")
endif()

set(help ${PREFIX}/${HELPDIR})
set(pages index remote frame capture saving printing preferences)
set(expected
    ${BINDIR}/orv
    ${GUIDIR}/orv-gui
    ${GUIDIR}/orv-record
    ${DATADIR}/applications/${APPID}.desktop
    ${DATADIR}/metainfo/${APPID}.metainfo.xml
    ${DATADIR}/man/man1/orv.1.gz
    ${DOCDIR}/copyright
    ${DOCDIR}/changelog.gz
    ${DATADIR}/bash-completion/completions/orv
    ${DATADIR}/icons/hicolor/scalable/apps/orv.svg
    ${HELPDIR}/style.css
    ${HELPDIR}/contexts.ini
    ${HELPDIR}/skin-template.bmp
    ${HELPDIR}/../translations/orv_de.qm
    ${HELPDIR}/../translations/orv_fr.qm)
foreach(size ${ICON_SIZES})
    list(APPEND expected ${DATADIR}/icons/hicolor/${size}x${size}/apps/orv.png)
endforeach()
foreach(page ${pages})
    list(APPEND expected ${HELPDIR}/${page}.html)
endforeach()

set(problems "")
foreach(f ${expected})
    if(NOT EXISTS ${PREFIX}/${f})
        string(APPEND problems "missing: ${f}\n")
    endif()
endforeach()

# The installed `orv` finds the windows' program: without a display, that is what says so.
execute_process(COMMAND ${CMAKE_COMMAND} -E env --unset=DISPLAY ${PREFIX}/${BINDIR}/orv
                RESULT_VARIABLE result OUTPUT_QUIET ERROR_VARIABLE err)
if(NOT result EQUAL 1 OR NOT err MATCHES "^orv: cannot connect to an X display")
    string(APPEND problems "orv without a display: ${result} ${err}\n")
endif()

# Every link and picture in the help book points at a file that is there, and every
# #anchor at an id on the page it names.
file(GLOB_RECURSE html RELATIVE ${help} ${help}/*.html)
foreach(page ${html})
    file(READ ${help}/${page} text)
    string(REGEX MATCHALL "(href|src)=\"[^\"]*\"" refs "${text}")
    foreach(ref ${refs})
        string(REGEX REPLACE "^(href|src)=\"([^\"]*)\"$" "\\2" target "${ref}")
        if(target MATCHES "^[a-z]+:")
            continue() # web and mail addresses
        endif()
        string(REGEX REPLACE "#.*$" "" file "${target}")
        string(REGEX MATCH "#.*$" anchor "${target}")
        if(file STREQUAL "")
            set(file ${page})
        endif()
        if(NOT EXISTS ${help}/${file})
            string(APPEND problems "${page}: broken link ${target}\n")
        elseif(anchor AND file MATCHES "\\.html$")
            string(SUBSTRING "${anchor}" 1 -1 id)
            file(READ ${help}/${file} linked)
            string(FIND "${linked}" "id=\"${id}\"" at)
            if(at EQUAL -1)
                string(APPEND problems "${page}: no anchor ${target}\n")
            endif()
        endif()
    endforeach()
endforeach()

# The help topics by context number.
file(STRINGS ${help}/contexts.ini contexts REGEX "^[0-9]+=")
if(NOT contexts MATCHES "(^|;)110=")
    string(APPEND problems "contexts.ini: no topic for context 110\n")
endif()
foreach(line ${contexts})
    string(REGEX REPLACE "^[0-9]+=" "" topic "${line}")
    if(NOT EXISTS ${help}/${topic})
        string(APPEND problems "contexts.ini: ${line} names no page\n")
    endif()
endforeach()

# The desktop entry, the metainfo and the icons together, as software centres see them.
execute_process(COMMAND ${APPSTREAMCLI} validate-tree --no-net ${PREFIX}
                RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT result EQUAL 0)
    string(APPEND problems "appstreamcli validate-tree:\n${out}\n")
endif()

if(problems)
    message(FATAL_ERROR "${problems}")
endif()
message(STATUS "installed tree in ${PREFIX} is complete")
