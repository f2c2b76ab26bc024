# The placeholder asset pack: assets/ copied into the build tree. Files generated from the
# sources (skeleton binaries, atlases, page images, sounds) are written next to them.
file(GLOB_RECURSE pack_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/assets/*)
add_custom_command(
    OUTPUT ${PIMBORA_PACK_DIR}/.stamp
    COMMAND ${CMAKE_COMMAND} -E make_directory ${PIMBORA_PACK_DIR}
    COMMAND ${CMAKE_COMMAND} -E copy_directory ${CMAKE_SOURCE_DIR}/assets ${PIMBORA_PACK_DIR}
    COMMAND ${CMAKE_COMMAND} -E touch ${PIMBORA_PACK_DIR}/.stamp
    DEPENDS ${pack_sources}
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
