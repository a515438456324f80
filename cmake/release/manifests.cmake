# Writes the package managers' manifests of a release archive: a winget manifest set (version,
# default locale and installer files, schema 1.10.0: the ZIP with a portable program inside for
# x64 and x86) in the layout of the community repository, and a Scoop manifest (64bit and 32bit,
# each with its shortcut). Both download TARVEL_DOWNLOAD_URL (settings.cmake) and carry the
# archive's SHA-256. scripts/release.sh runs it after packing:
#   cmake -DTARVEL_ARCHIVE=<dir>/TarvelShuffle-<version>.zip -DTARVEL_MANIFEST_DIR=<dir> -P manifests.cmake
# leaves <dir>/winget/manifests/<letter>/<Publisher>/<Name>/<version>/*.yaml and
# <dir>/scoop/tarvel-shuffle.json.
cmake_minimum_required(VERSION 3.20)
include(${CMAKE_CURRENT_LIST_DIR}/settings.cmake)

foreach(name TARVEL_ARCHIVE TARVEL_MANIFEST_DIR)
  if(NOT DEFINED ${name})
    message(FATAL_ERROR "usage: cmake -DTARVEL_ARCHIVE=<zip> -DTARVEL_MANIFEST_DIR=<dir> -P ${CMAKE_CURRENT_LIST_FILE}")
  endif()
endforeach()
get_filename_component(archive_file ${TARVEL_ARCHIVE} NAME)
if(NOT archive_file STREQUAL "${TARVEL_ARCHIVE_NAME}.zip" OR NOT EXISTS ${TARVEL_ARCHIVE})
  message(FATAL_ERROR "${TARVEL_ARCHIVE} is not this version's archive ${TARVEL_ARCHIVE_NAME}.zip")
endif()
file(SHA256 ${TARVEL_ARCHIVE} ARCHIVE_SHA256)
string(TOUPPER ${ARCHIVE_SHA256} ARCHIVE_SHA256_UPPER)

set(WINGET_MANIFEST_VERSION 1.10.0)
set(WINGET_LOCALE en-US)
set(WINGET_PUBLISHER TarvelGames)
set(WINGET_NAME TarvelShuffle)
set(WINGET_PACKAGE_ID ${WINGET_PUBLISHER}.${WINGET_NAME})
# The command that starts the game once winget has put it on the path.
set(COMMAND_ALIAS tarvel-shuffle)
# The community repository files a package under the first letter of its publisher, in lower case.
string(SUBSTRING ${WINGET_PUBLISHER} 0 1 letter)
string(TOLOWER ${letter} letter)
set(winget_dir ${TARVEL_MANIFEST_DIR}/winget/manifests/${letter}/${WINGET_PUBLISHER}/${WINGET_NAME}/${TARVEL_RELEASE_VERSION})
set(scoop_dir ${TARVEL_MANIFEST_DIR}/scoop)
file(REMOVE_RECURSE ${TARVEL_MANIFEST_DIR}/winget ${scoop_dir})

set(templates ${CMAKE_CURRENT_LIST_DIR}/manifests)
configure_file(${templates}/winget.version.yaml.in ${winget_dir}/${WINGET_PACKAGE_ID}.yaml @ONLY NEWLINE_STYLE LF)
configure_file(${templates}/winget.defaultLocale.yaml.in ${winget_dir}/${WINGET_PACKAGE_ID}.locale.${WINGET_LOCALE}.yaml
               @ONLY NEWLINE_STYLE LF)
configure_file(${templates}/winget.installer.yaml.in ${winget_dir}/${WINGET_PACKAGE_ID}.installer.yaml @ONLY
               NEWLINE_STYLE LF)
configure_file(${templates}/scoop.json.in ${scoop_dir}/tarvel-shuffle.json @ONLY NEWLINE_STYLE LF)
message(STATUS "manifests of ${archive_file} in ${winget_dir} and ${scoop_dir}")
