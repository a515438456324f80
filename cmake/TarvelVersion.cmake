# Writes the game's version, from the project() line, into the files that carry it:
# <binary dir>/version/version.h for the resource script and tarvel.manifest beside it.
# TARVEL_VERSION_DIR names that folder; the resource compiler finds both files there.
set(TARVEL_VERSION_QUAD "")
foreach(part MAJOR MINOR PATCH TWEAK)
  set(TARVEL_VERSION_${part} "${PROJECT_VERSION_${part}}")
  if(TARVEL_VERSION_${part} STREQUAL "")
    set(TARVEL_VERSION_${part} 0)
  endif()
  list(APPEND TARVEL_VERSION_QUAD ${TARVEL_VERSION_${part}})
endforeach()
list(JOIN TARVEL_VERSION_QUAD "." TARVEL_VERSION_QUAD)

set(TARVEL_VERSION_DIR ${PROJECT_BINARY_DIR}/version)
configure_file(${PROJECT_SOURCE_DIR}/resources/version.h.in ${TARVEL_VERSION_DIR}/version.h @ONLY)
configure_file(${PROJECT_SOURCE_DIR}/resources/tarvel.manifest.in ${TARVEL_VERSION_DIR}/tarvel.manifest @ONLY)
