# The placeholder asset pack, built in the build tree by tools/packbuilder: every file under assets/
# is copied, except the Spine sources in assets/skeletons/, each of which becomes <name>.skel,
# <name>.atlas, its page images and <name>.json at the top of the pack.
file(GLOB packbuilder_core_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tools/packbuilder/*.cpp)
list(REMOVE_ITEM packbuilder_core_sources ${CMAKE_SOURCE_DIR}/tools/packbuilder/main.cpp)
add_library(packbuilder_core STATIC ${packbuilder_core_sources})
target_include_directories(packbuilder_core PUBLIC ${CMAKE_SOURCE_DIR}/tools/packbuilder)
target_link_libraries(packbuilder_core PUBLIC spine PkgConfig::JSONCPP)
add_executable(packbuilder ${CMAKE_SOURCE_DIR}/tools/packbuilder/main.cpp)
target_link_libraries(packbuilder PRIVATE packbuilder_core)

file(GLOB_RECURSE pack_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/assets/*)
add_custom_command(
    OUTPUT ${PIMBORA_PACK_DIR}/.stamp
    COMMAND packbuilder ${CMAKE_SOURCE_DIR}/assets ${PIMBORA_PACK_DIR}
    COMMAND ${CMAKE_COMMAND} -E touch ${PIMBORA_PACK_DIR}/.stamp
    DEPENDS ${pack_sources} packbuilder
    COMMENT "Building the placeholder asset pack")
add_custom_target(pack ALL DEPENDS ${PIMBORA_PACK_DIR}/.stamp)

# Sounds: silent MP3 files of the lengths in assets/sounds.txt, written by tools/soundgen.
add_executable(soundgen ${CMAKE_SOURCE_DIR}/tools/soundgen/main.cpp)
add_custom_command(
    OUTPUT ${PIMBORA_PACK_DIR}/.sounds.stamp
    COMMAND soundgen ${CMAKE_SOURCE_DIR}/assets/sounds.txt ${PIMBORA_PACK_DIR}
    COMMAND ${CMAKE_COMMAND} -E touch ${PIMBORA_PACK_DIR}/.sounds.stamp
    DEPENDS soundgen ${CMAKE_SOURCE_DIR}/assets/sounds.txt
    COMMENT "Writing the placeholder sounds")
add_custom_target(pack_sounds DEPENDS ${PIMBORA_PACK_DIR}/.sounds.stamp)
add_dependencies(pack pack_sounds)

# Fonts: copies of the system's DejaVu fonts under the names the labels use (assets/fonts.txt).
set(PIMBORA_SYSTEM_FONT_DIR /usr/share/fonts/truetype/dejavu CACHE PATH "Where the pack's placeholder fonts come from")
file(STRINGS ${CMAKE_SOURCE_DIR}/assets/fonts.txt pack_font_lines REGEX "^[^#].*=")
set(pack_fonts)
foreach(line IN LISTS pack_font_lines)
    if(NOT line MATCHES "^[ ]*([^=]*[^= ])[ ]*=[ ]*(.*[^ ])[ ]*$")
        message(FATAL_ERROR "assets/fonts.txt: cannot read the line '${line}'")
    endif()
    set(font_source ${PIMBORA_SYSTEM_FONT_DIR}/${CMAKE_MATCH_1})
    set(font_target ${PIMBORA_PACK_DIR}/${CMAKE_MATCH_2})
    add_custom_command(OUTPUT ${font_target}
        COMMAND ${CMAKE_COMMAND} -E copy ${font_source} ${font_target}
        DEPENDS ${font_source} ${CMAKE_SOURCE_DIR}/assets/fonts.txt
        COMMENT "Copying the placeholder font ${CMAKE_MATCH_2}")
    list(APPEND pack_fonts ${font_target})
endforeach()
add_custom_target(pack_fonts DEPENDS ${pack_fonts})
add_dependencies(pack pack_fonts)

# Button pictures: rounded rectangles of the sizes and colours in assets/images.txt, written by tools/imagegen.
add_executable(imagegen ${CMAKE_SOURCE_DIR}/tools/imagegen/main.cpp)
target_link_libraries(imagegen PRIVATE engine)
add_custom_command(
    OUTPUT ${PIMBORA_PACK_DIR}/.images.stamp
    COMMAND imagegen ${CMAKE_SOURCE_DIR}/assets/images.txt ${PIMBORA_PACK_DIR}
    COMMAND ${CMAKE_COMMAND} -E touch ${PIMBORA_PACK_DIR}/.images.stamp
    DEPENDS imagegen ${CMAKE_SOURCE_DIR}/assets/images.txt
    COMMENT "Writing the placeholder button pictures")
add_custom_target(pack_images DEPENDS ${PIMBORA_PACK_DIR}/.images.stamp)
add_dependencies(pack pack_images)
