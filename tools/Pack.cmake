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
