# Compiler launcher, warnings and sanitizers shared by every target.

find_program(KORVANE_CCACHE ccache)
if(KORVANE_CCACHE AND NOT CMAKE_CXX_COMPILER_LAUNCHER)
    set(CMAKE_CXX_COMPILER_LAUNCHER "${KORVANE_CCACHE}")
endif()

set(korvane_warning_flags -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor
                          -Wold-style-cast -Woverloaded-virtual -Wimplicit-fallthrough)
# GCC 12 reports overlaps that cannot happen in inlined std::string appends at -O3.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    list(APPEND korvane_warning_flags -Wno-restrict)
endif()
if(KORVANE_WERROR)
    list(APPEND korvane_warning_flags -Werror)
endif()

if(KORVANE_SANITIZE)
    string(REPLACE ";" "," korvane_sanitize_list "${KORVANE_SANITIZE}")
    add_compile_options(-fsanitize=${korvane_sanitize_list} -fno-omit-frame-pointer
                        -fno-sanitize-recover=all)
    add_link_options(-fsanitize=${korvane_sanitize_list})
endif()

function(korvane_target_defaults target)
    target_compile_options(${target} PRIVATE ${korvane_warning_flags})
endfunction()
