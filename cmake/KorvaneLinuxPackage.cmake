# The Linux installation and its Debian package.
#
# `cmake --install` lays the program out as the file-system hierarchy expects: the program in
# bin/, its translations in share/korvane/languages (where the program looks when there is no
# "Languages" folder beside it), the desktop entry, the icon in the hicolor theme as SVG and as
# PNGs rendered here from the same SVG, the AppStream metainfo, the manual page, the Debian
# copyright and changelog, the third-party notices and the lintian overrides. CPack's DEB
# generator packs exactly that; scripts/package-deb.sh drives it.

set(KORVANE_APP_ID "org.korvane.Korvane")
set(KORVANE_REPOSITORY_URL "https://github.com/korvane/korvane" CACHE STRING
    "Address of the source repository")
set(KORVANE_MAINTAINER_EMAIL "packages@korvane.com" CACHE STRING
    "Address of the package maintainer")
set(KORVANE_SCREENSHOT_URL "${KORVANE_REPOSITORY_URL}/raw/main/docs/screenshots")

# The release day (days since 1899-12-30) as a civil date, for the metainfo and the changelog.
math(EXPR korvane_days "${KORVANE_RELEASE_DAY} - 25569 + 719468")
math(EXPR korvane_era "${korvane_days} / 146097")
math(EXPR korvane_doe "${korvane_days} - ${korvane_era} * 146097")
math(EXPR korvane_yoe "(${korvane_doe} - ${korvane_doe} / 1460 + ${korvane_doe} / 36524 \
                        - ${korvane_doe} / 146096) / 365")
math(EXPR korvane_doy "${korvane_doe} - (365 * ${korvane_yoe} + ${korvane_yoe} / 4 \
                       - ${korvane_yoe} / 100)")
math(EXPR korvane_mp "(5 * ${korvane_doy} + 2) / 153")
math(EXPR korvane_day "${korvane_doy} - (153 * ${korvane_mp} + 2) / 5 + 1")
math(EXPR korvane_month "(${korvane_mp} + 2) % 12 + 1")
math(EXPR korvane_year "${korvane_yoe} + ${korvane_era} * 400")
if(korvane_month LESS_EQUAL 2)
    math(EXPR korvane_year "${korvane_year} + 1")
endif()
math(EXPR korvane_weekday "(${KORVANE_RELEASE_DAY} - 25569 + 4) % 7")
set(korvane_weekdays Sun Mon Tue Wed Thu Fri Sat)
set(korvane_months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
list(GET korvane_weekdays ${korvane_weekday} korvane_weekday_name)
math(EXPR korvane_month_index "${korvane_month} - 1")
list(GET korvane_months ${korvane_month_index} korvane_month_name)
set(KORVANE_COPYRIGHT_YEAR ${korvane_year})
if(korvane_month LESS 10)
    set(korvane_mm "0${korvane_month}")
else()
    set(korvane_mm "${korvane_month}")
endif()
if(korvane_day LESS 10)
    set(korvane_dd "0${korvane_day}")
else()
    set(korvane_dd "${korvane_day}")
endif()
set(KORVANE_RELEASE_DATE "${korvane_year}-${korvane_mm}-${korvane_dd}")
set(KORVANE_RELEASE_RFC2822
    "${korvane_weekday_name}, ${korvane_dd} ${korvane_month_name} ${korvane_year} 12:00:00 +0000")

set(korvane_linux "${PROJECT_SOURCE_DIR}/resources/linux")
set(korvane_staged "${CMAKE_BINARY_DIR}/linux")

# Relocations resolved at start and then read-only, as Debian hardens its own programs.
target_link_options(korvane PRIVATE "LINKER:-z,relro,-z,now")
install(TARGETS korvane RUNTIME DESTINATION bin)
install(DIRECTORY languages/ DESTINATION share/korvane/languages FILES_MATCHING PATTERN "*.lng")
install(FILES "${korvane_linux}/${KORVANE_APP_ID}.desktop" DESTINATION share/applications)
configure_file("${korvane_linux}/${KORVANE_APP_ID}.metainfo.xml.in"
               "${korvane_staged}/${KORVANE_APP_ID}.metainfo.xml" @ONLY)
install(FILES "${korvane_staged}/${KORVANE_APP_ID}.metainfo.xml" DESTINATION share/metainfo)

install(FILES "${PROJECT_SOURCE_DIR}/resources/images/logo.svg"
        DESTINATION share/icons/hicolor/scalable/apps RENAME "${KORVANE_APP_ID}.svg")
find_program(KORVANE_RSVG_CONVERT rsvg-convert REQUIRED)
set(korvane_icon_pngs "")
foreach(size IN ITEMS 16 24 32 48 64 128 256)
    set(png "${korvane_staged}/icons/${size}x${size}/${KORVANE_APP_ID}.png")
    add_custom_command(OUTPUT "${png}"
        COMMAND ${CMAKE_COMMAND} -E make_directory "${korvane_staged}/icons/${size}x${size}"
        COMMAND "${KORVANE_RSVG_CONVERT}" --width ${size} --height ${size} --keep-aspect-ratio
                --output "${png}" "${PROJECT_SOURCE_DIR}/resources/images/logo.svg"
        DEPENDS "${PROJECT_SOURCE_DIR}/resources/images/logo.svg"
        VERBATIM)
    list(APPEND korvane_icon_pngs "${png}")
    install(FILES "${png}" DESTINATION share/icons/hicolor/${size}x${size}/apps)
endforeach()
add_custom_target(korvane_icons ALL DEPENDS ${korvane_icon_pngs})

set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(KORVANE_DEB_VERSION "${PROJECT_VERSION}-${CPACK_DEBIAN_PACKAGE_RELEASE}")
set(CPACK_PACKAGE_CONTACT "The Korvane developers <${KORVANE_MAINTAINER_EMAIL}>")
configure_file("${korvane_linux}/copyright.in" "${korvane_staged}/copyright" @ONLY)
configure_file("${korvane_linux}/changelog.in" "${korvane_staged}/changelog.Debian" @ONLY)
# Debian wants the changelog and the manual page compressed as gzip does it at its best and
# without a time stamp, so packages built from the same sources are the same.
find_program(KORVANE_GZIP gzip REQUIRED)
add_custom_command(OUTPUT "${korvane_staged}/changelog.Debian.gz"
    COMMAND "${KORVANE_GZIP}" -9 -n -f -k "${korvane_staged}/changelog.Debian"
    DEPENDS "${korvane_staged}/changelog.Debian"
    VERBATIM)
add_custom_command(OUTPUT "${korvane_staged}/korvane.1.gz"
    COMMAND "${KORVANE_GZIP}" -9 -n -c "${korvane_linux}/korvane.1"
            > "${korvane_staged}/korvane.1.gz"
    DEPENDS "${korvane_linux}/korvane.1")
add_custom_target(korvane_compressed_docs ALL
    DEPENDS "${korvane_staged}/changelog.Debian.gz" "${korvane_staged}/korvane.1.gz")
install(FILES "${korvane_staged}/copyright" "${korvane_staged}/changelog.Debian.gz"
              "${PROJECT_SOURCE_DIR}/resources/THIRD-PARTY-NOTICES.txt"
        DESTINATION share/doc/korvane)
install(FILES "${korvane_staged}/korvane.1.gz" DESTINATION share/man/man1)
install(FILES "${korvane_linux}/lintian-overrides" DESTINATION share/lintian/overrides
        RENAME korvane)

set(CPACK_PACKAGE_NAME korvane)
set(CPACK_PACKAGE_VENDOR "The Korvane developers")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR DEB)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${KORVANE_WEBSITE_URL}")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "udisks2, xdg-utils")
set(CPACK_DEBIAN_PACKAGE_GENERATE_MD5SUMS ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
# CPack writes the summary as the synopsis line and the description below it, each of its lines
# indented as the control file wants; "." stands for an empty line.
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "disk-space analyser with a pie chart per folder level")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Korvane lists the drives with their kind, model, health and fill level,
scans a drive or folder in seconds and shows each folder level as a pie
chart of its biggest subfolders, with a list of its biggest files. What
the user collects in a bin is deleted in one confirmed step. Links are
never followed and other file systems are never entered.
.
Without a display the same scan runs on the command line.")
include(CPack)
