# Writes the game's version, from the project() line, into the files that carry it:
# <binary dir>/version/tarvel_version.h for the resource script and tarvel.manifest beside it.
# TARVEL_VERSION_DIR names that folder; it is on every target's include path, so that each program
# that compiles the resource script (the game, the benchmarks' builds of it) finds both files.
# tarvel_version.h also holds the texts of the resource script that join the version or the maker's
# details (resources/maker_info.h) to other words, each as one literal: llvm-rc does not join
# adjacent string literals as windres does.
set(TARVEL_VERSION_QUAD "")
foreach(part MAJOR MINOR PATCH TWEAK)
  set(TARVEL_VERSION_${part} "${PROJECT_VERSION_${part}}")
  if(TARVEL_VERSION_${part} STREQUAL "")
    set(TARVEL_VERSION_${part} 0)
  endif()
  list(APPEND TARVEL_VERSION_QUAD ${TARVEL_VERSION_${part}})
endforeach()
list(JOIN TARVEL_VERSION_QUAD "." TARVEL_VERSION_QUAD)

include(${CMAKE_CURRENT_LIST_DIR}/MakerInfo.cmake)

set(TARVEL_VERSION_DIR ${PROJECT_BINARY_DIR}/version)
configure_file(${PROJECT_SOURCE_DIR}/resources/tarvel_version.h.in ${TARVEL_VERSION_DIR}/tarvel_version.h @ONLY)
configure_file(${PROJECT_SOURCE_DIR}/resources/tarvel.manifest.in ${TARVEL_VERSION_DIR}/tarvel.manifest @ONLY)
include_directories(${TARVEL_VERSION_DIR})
