# orv_folder_library(NAME [EXTRA SOURCES...] LINK <libraries>): the static library of one
# source folder, made of the folder's sources and the extra ones (resources), with the
# project root as the include path so that includes name their folder.
function(orv_folder_library name)
    cmake_parse_arguments(ARG "" "" "EXTRA;LINK" ${ARGN})
    file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp
         ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
    list(REMOVE_ITEM sources ${CMAKE_CURRENT_SOURCE_DIR}/main.cpp
         ${CMAKE_CURRENT_SOURCE_DIR}/GuiMain.cpp ${CMAKE_CURRENT_SOURCE_DIR}/RecordMain.cpp)
    add_library(${name} STATIC ${sources} ${ARG_EXTRA})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${ARG_LINK})
endfunction()
