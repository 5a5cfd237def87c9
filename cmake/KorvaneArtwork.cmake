# The program's pictures: our SVG artwork in resources/images, rendered here by rsvg-convert to PNG
# at each size the program shows it, for screens at 1, 1.5, 2 and 3 times the pixels, and embedded
# with the third-party notices in a resource file of the build tree. A picture of size WxH is
# ":/images/STEM-WxH.png", its denser forms "STEM-WxH@1.5x.png", "@2x" and "@3x": gui/base/
# ControlUtils gives them all to a QIcon, and the style sheet engine finds "@2x" and "@3x" itself.
#
# korvane_artwork_resources(OUT_VAR) sets OUT_VAR to the sources that embed them.
# The Windows icon, target korvane_ico: generated/korvane.ico from logo.svg, 16 to 256 pixels.

# Each picture and the sizes at which the code asks for it.
set(KORVANE_ARTWORK
    "check-mark:14x14"
    "close-window:24x24"
    "desktop:64x64"
    "laptop:64x64"
    "dialog-confirm:96x96"
    "dialog-error:96x96"
    "dialog-info:48x48,64x64,96x96"
    "dialog-warning:96x96"
    "drive-hdd:48x48"
    "drive-network:48x48"
    "drive-ram:48x48"
    "drive-removable:48x48"
    "drive-ssd:48x48"
    "drop-arrow:32x32"
    "drop-arrow-active:32x32"
    "flag-de:18x18"
    "flag-en:18x18"
    "flag-es:18x18"
    "flag-fr:18x18"
    "folder:48x48"
    "logo:316x79"
    "logo-header:159x20"
    "settings:28x28"
    "waste-bin:96x96"
    "welcome-background:408x500")
# In tenths, as CMake counts in whole numbers.
set(KORVANE_ARTWORK_SCALES 10 15 20 30)

find_program(KORVANE_RSVG_CONVERT rsvg-convert REQUIRED)

function(korvane_artwork_resources out_var)
    set(images "${CMAKE_BINARY_DIR}/generated/images")
    file(MAKE_DIRECTORY "${images}")
    set(entries "")
    set(pngs "")
    foreach(picture IN LISTS KORVANE_ARTWORK)
        string(REPLACE ":" ";" parts "${picture}")
        list(GET parts 0 stem)
        list(GET parts 1 sizes)
        string(REPLACE "," ";" sizes "${sizes}")
        set(svg "${PROJECT_SOURCE_DIR}/resources/images/${stem}.svg")
        foreach(size IN LISTS sizes)
            string(REPLACE "x" ";" extent "${size}")
            list(GET extent 0 width)
            list(GET extent 1 height)
            foreach(scale IN LISTS KORVANE_ARTWORK_SCALES)
                math(EXPR whole "${scale} / 10")
                math(EXPR tenths "${scale} % 10")
                if(scale EQUAL 10)
                    set(name "${stem}-${size}.png")
                elseif(tenths EQUAL 0)
                    set(name "${stem}-${size}@${whole}x.png")
                else()
                    set(name "${stem}-${size}@${whole}.${tenths}x.png")
                endif()
                # Half pixels round up: 1.5 times an odd size.
                math(EXPR pixel_width "(${width} * ${scale} + 5) / 10")
                math(EXPR pixel_height "(${height} * ${scale} + 5) / 10")
                add_custom_command(OUTPUT "${images}/${name}"
                    COMMAND "${KORVANE_RSVG_CONVERT}" --width ${pixel_width}
                            --height ${pixel_height} --keep-aspect-ratio
                            --output "${images}/${name}" "${svg}"
                    DEPENDS "${svg}"
                    VERBATIM)
                list(APPEND pngs "${images}/${name}")
                string(APPEND entries "        <file alias=\"${name}\">images/${name}</file>\n")
            endforeach()
        endforeach()
    endforeach()
    set(notices "${PROJECT_SOURCE_DIR}/resources/THIRD-PARTY-NOTICES.txt")
    set(qrc "${CMAKE_BINARY_DIR}/generated/korvane.qrc")
    file(CONFIGURE OUTPUT "${qrc}" CONTENT [[<!DOCTYPE RCC>
<RCC version="1.0">
    <qresource prefix="/images">
@entries@    </qresource>
    <qresource prefix="/notices">
        <file alias="THIRD-PARTY-NOTICES.txt">@notices@</file>
    </qresource>
</RCC>
]] @ONLY)
    qt_add_resources(sources "${qrc}")
    set(${out_var} ${sources} PARENT_SCOPE)
endfunction()

# The Windows icon: every size Windows picks from, each rendered by rsvg-convert, since
# ImageMagick's own SVG reader draws worse; ImageMagick only packs them.
set(KORVANE_ICO "${CMAKE_BINARY_DIR}/generated/korvane.ico")
if(WIN32)
    find_program(KORVANE_IMAGEMAGICK convert REQUIRED)
else()
    find_program(KORVANE_IMAGEMAGICK convert)
endif()
if(KORVANE_IMAGEMAGICK)
    set(ico_pngs "")
    foreach(size IN ITEMS 16 24 32 48 64 128 256)
        set(png "${CMAKE_BINARY_DIR}/generated/ico/logo-${size}.png")
        add_custom_command(OUTPUT "${png}"
            COMMAND ${CMAKE_COMMAND} -E make_directory "${CMAKE_BINARY_DIR}/generated/ico"
            COMMAND "${KORVANE_RSVG_CONVERT}" --width ${size} --height ${size} --keep-aspect-ratio
                    --output "${png}" "${PROJECT_SOURCE_DIR}/resources/images/logo.svg"
            DEPENDS "${PROJECT_SOURCE_DIR}/resources/images/logo.svg"
            VERBATIM)
        list(APPEND ico_pngs "${png}")
    endforeach()
    add_custom_command(OUTPUT "${KORVANE_ICO}"
        COMMAND "${KORVANE_IMAGEMAGICK}" ${ico_pngs} "${KORVANE_ICO}"
        DEPENDS ${ico_pngs}
        VERBATIM)
    if(WIN32)
        add_custom_target(korvane_ico ALL DEPENDS "${KORVANE_ICO}")
    else()
        add_custom_target(korvane_ico DEPENDS "${KORVANE_ICO}")
    endif()
endif()
