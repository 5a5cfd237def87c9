# Source discovery by folder. Each subsystem folder holds engine files at its top and Qt files in
# its gui/ subfolder; the platform backend of the target system comes from platform/posix or
# platform/windows. New files are picked up at the next build without editing any list.

set(KORVANE_SUBSYSTEMS base common app scan system ui)

function(korvane_glob out_var folder)
    file(GLOB files CONFIGURE_DEPENDS
         "${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*.cpp"
         "${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*.h")
    set(${out_var} ${files} PARENT_SCOPE)
endfunction()

function(korvane_engine_sources out_var)
    set(all "")
    foreach(subsystem IN LISTS KORVANE_SUBSYSTEMS ITEMS platform)
        korvane_glob(files ${subsystem})
        list(APPEND all ${files})
    endforeach()
    if(WIN32)
        korvane_glob(files platform/windows)
    else()
        korvane_glob(files platform/posix)
    endif()
    list(APPEND all ${files})
    set(${out_var} ${all} PARENT_SCOPE)
endfunction()

function(korvane_gui_sources out_var)
    set(all "")
    foreach(subsystem IN LISTS KORVANE_SUBSYSTEMS)
        korvane_glob(files ${subsystem}/gui)
        list(APPEND all ${files})
    endforeach()
    file(GLOB qrc CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/resources/*.qrc")
    list(APPEND all ${qrc})
    set(${out_var} ${all} PARENT_SCOPE)
endfunction()
