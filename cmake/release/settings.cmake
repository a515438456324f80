# What the release is called and where it is downloaded from; cmake/release/CMakeLists.txt (the
# archive's contents) and manifests.cmake (the package managers' manifests) both read it.
# TARVEL_RELEASE_VERSION is the game's own, from the top-level project() line.
set(source_root ${CMAKE_CURRENT_LIST_DIR}/../..)
get_filename_component(source_root ${source_root} ABSOLUTE)
if(NOT CMAKE_SCRIPT_MODE_FILE)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${source_root}/CMakeLists.txt)
endif()
file(STRINGS ${source_root}/CMakeLists.txt project_line REGEX "^project\\(TarvelShuffle VERSION ")
if(NOT project_line MATCHES "VERSION ([0-9.]+)")
  message(FATAL_ERROR "no version in the project() line of ${source_root}/CMakeLists.txt")
endif()
set(TARVEL_RELEASE_VERSION ${CMAKE_MATCH_1})
include(${CMAKE_CURRENT_LIST_DIR}/../MakerInfo.cmake)

# The archive's name, and the name of its one top folder.
set(TARVEL_ARCHIVE_NAME TarvelShuffle-${TARVEL_RELEASE_VERSION})
# Where the web site offers the archive: the one address that every manifest downloads.
set(TARVEL_DOWNLOAD_URL "${TARVEL_SITE_URL}download/${TARVEL_ARCHIVE_NAME}.zip")
# The one line that package managers show under the game's name.
set(TARVEL_SUMMARY "A picture puzzle of 25 pieces cut from your screen or from a picture file")
