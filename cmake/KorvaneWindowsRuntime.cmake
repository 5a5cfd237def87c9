# What korvane.exe loads from its own folder on Windows: Qt's DLLs and the plugins it asks for, and
# the MinGW runtime. Qt is linked as shared libraries so that a user can replace them; the same
# files go beside the program in the build tree, into the installer and beside the test programs.
#
# Sets KORVANE_WINDOWS_RUNTIME to "file|subfolder" pairs (an empty subfolder: the program's own
# folder), with generator expressions, and defines korvane_deploy_windows_runtime(TARGET).

set(korvane_runtime_plugins
    "Qt6::QWindowsIntegrationPlugin|platforms"
    "Qt6::QSchannelBackendPlugin|tls")
# Screenshots and page tests draw on the offscreen platform, as on Linux.
if(TARGET Qt6::QOffscreenIntegrationPlugin)
    list(APPEND korvane_runtime_plugins "Qt6::QOffscreenIntegrationPlugin|platforms")
endif()

set(KORVANE_WINDOWS_RUNTIME "")
foreach(module IN ITEMS Core Gui Widgets Network)
    list(APPEND KORVANE_WINDOWS_RUNTIME "$<TARGET_FILE:Qt6::${module}>|")
endforeach()
foreach(entry IN LISTS korvane_runtime_plugins)
    string(REPLACE "|" ";" parts "${entry}")
    list(GET parts 0 plugin)
    list(GET parts 1 folder)
    if(NOT TARGET ${plugin})
        message(FATAL_ERROR "The Qt for Windows has no ${plugin}: rebuild it with scripts/build-qt-mingw.sh")
    endif()
    list(APPEND KORVANE_WINDOWS_RUNTIME "$<TARGET_FILE:${plugin}>|${folder}")
endforeach()

# The compiler knows where its own runtime lies; winpthreads comes with the MinGW headers.
foreach(dll IN ITEMS libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll)
    execute_process(COMMAND "${CMAKE_CXX_COMPILER}" -print-file-name=${dll}
                    OUTPUT_VARIABLE found OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(NOT IS_ABSOLUTE "${found}")
        find_file(found_${dll} ${dll} PATHS /usr/x86_64-w64-mingw32/lib NO_DEFAULT_PATH
                  NO_CMAKE_FIND_ROOT_PATH)
        set(found "${found_${dll}}")
    endif()
    if(NOT EXISTS "${found}")
        message(FATAL_ERROR "The MinGW runtime ${dll} is not on this machine")
    endif()
    list(APPEND KORVANE_WINDOWS_RUNTIME "${found}|")
endforeach()

# Copies the runtime beside TARGET after each build of it; EXTRA adds "file|subfolder" pairs.
function(korvane_deploy_windows_runtime target)
    cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "EXTRA")
    foreach(entry IN LISTS KORVANE_WINDOWS_RUNTIME arg_EXTRA)
        string(FIND "${entry}" "|" bar REVERSE)
        string(SUBSTRING "${entry}" 0 ${bar} file)
        math(EXPR after "${bar} + 1")
        string(SUBSTRING "${entry}" ${after} -1 folder)
        add_custom_command(TARGET ${target} POST_BUILD
            COMMAND ${CMAKE_COMMAND} -E make_directory "$<TARGET_FILE_DIR:${target}>/${folder}"
            COMMAND ${CMAKE_COMMAND} -E copy_if_different "${file}"
                    "$<TARGET_FILE_DIR:${target}>/${folder}"
            VERBATIM)
    endforeach()
endfunction()

# The installer's lines for the runtime: NSIS "File" lines to install, "Delete"/"RMDir" lines to
# uninstall exactly those files. It packs copies without their debugging symbols, which are more
# than half of the runtime's size (64 MB against 29 MB); the build folder keeps the originals.
set(KORVANE_INSTALLER_RUNTIME_DIR "${CMAKE_BINARY_DIR}/installer-runtime")
set(KORVANE_INSTALLER_RUNTIME_STAMP "${KORVANE_INSTALLER_RUNTIME_DIR}/.stripped")
set(korvane_install_lines "")
set(korvane_uninstall_lines "")
set(korvane_runtime_folders "")
set(korvane_strip_commands "")
set(korvane_runtime_files "")
foreach(entry IN LISTS KORVANE_WINDOWS_RUNTIME)
    string(FIND "${entry}" "|" bar REVERSE)
    string(SUBSTRING "${entry}" 0 ${bar} file)
    math(EXPR after "${bar} + 1")
    string(SUBSTRING "${entry}" ${after} -1 folder)
    set(copy_folder "${KORVANE_INSTALLER_RUNTIME_DIR}/${folder}")
    set(copy "${copy_folder}/$<PATH:GET_FILENAME,${file}>")
    list(APPEND korvane_strip_commands
         COMMAND ${CMAKE_COMMAND} -E make_directory "${copy_folder}"
         COMMAND "${CMAKE_STRIP}" --strip-unneeded -o "${copy}" "${file}")
    list(APPEND korvane_runtime_files "${file}")
    if(folder STREQUAL "")
        string(APPEND korvane_install_lines "    SetOutPath \"$INSTDIR\"\n")
        set(target_folder "$INSTDIR")
    else()
        string(APPEND korvane_install_lines "    SetOutPath \"$INSTDIR\\${folder}\"\n")
        set(target_folder "$INSTDIR\\${folder}")
        list(APPEND korvane_runtime_folders "${folder}")
    endif()
    string(APPEND korvane_install_lines "    File \"${copy}\"\n")
    string(APPEND korvane_uninstall_lines
           "    Delete \"${target_folder}\\$<PATH:GET_FILENAME,${file}>\"\n")
endforeach()
list(REMOVE_DUPLICATES korvane_runtime_folders)
foreach(folder IN LISTS korvane_runtime_folders)
    string(APPEND korvane_uninstall_lines "    RMDir \"$INSTDIR\\${folder}\"\n")
endforeach()
set(KORVANE_INSTALLER_RUNTIME "${korvane_install_lines}")
set(KORVANE_UNINSTALLER_RUNTIME "${korvane_uninstall_lines}")
add_custom_command(OUTPUT "${KORVANE_INSTALLER_RUNTIME_STAMP}"
    ${korvane_strip_commands}
    COMMAND ${CMAKE_COMMAND} -E touch "${KORVANE_INSTALLER_RUNTIME_STAMP}"
    DEPENDS ${korvane_runtime_files}
    VERBATIM)
