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
