# The layers of the program, each a static library made of named source folders.
#
# A layer sees only its own headers and those of the layers it is built on: its include path is a
# folder of the build tree that mirrors its source folders with links to their headers, and
# nothing else. A file that includes a header of a higher layer therefore fails to compile, so
# the build itself keeps the layers one-way. A folder counts with its top-level files only; a
# subfolder such as gui/ belongs to whichever layer names it.
#
# korvane_layer(NAME FOLDERS folder... [BELOW layer...] [LIBRARIES lib...])
#   FOLDERS    source folders, relative to the project root
#   BELOW      the layers this one is built on (their headers become visible)
#   LIBRARIES  other libraries the layer uses

function(korvane_folder_files out_var folder)
    file(GLOB files CONFIGURE_DEPENDS
         "${PROJECT_SOURCE_DIR}/${folder}/*.cpp" "${PROJECT_SOURCE_DIR}/${folder}/*.h")
    set(${out_var} ${files} PARENT_SCOPE)
endfunction()

function(korvane_layer name)
    cmake_parse_arguments(LAYER "" "" "FOLDERS;BELOW;LIBRARIES" ${ARGN})
    set(root "${CMAKE_BINARY_DIR}/layers/${name}")
    file(REMOVE_RECURSE "${root}")
    set(sources "")
    foreach(folder IN LISTS LAYER_FOLDERS)
        korvane_folder_files(files ${folder})
        list(APPEND sources ${files})
        file(MAKE_DIRECTORY "${root}/${folder}")
        foreach(file IN LISTS files)
            if(file MATCHES "\\.h$")
                get_filename_component(header "${file}" NAME)
                file(CREATE_LINK "${file}" "${root}/${folder}/${header}" SYMBOLIC)
            endif()
        endforeach()
    endforeach()
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC "${root}")
    target_link_libraries(${name} PUBLIC ${LAYER_BELOW} ${LAYER_LIBRARIES})
    korvane_target_defaults(${name})
endfunction()
