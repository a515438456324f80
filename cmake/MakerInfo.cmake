# Who makes the game, read from resources/maker_info.h, the one place it is written: MAKER_DEVELOPER_NAME,
# MAKER_EMAIL, MAKER_WEB_HOST and MAKER_COPYRIGHT_YEAR, and TARVEL_SITE_URL, the web site's address
# as the About box opens it. The packaging and the release name their pages and downloads under it.
# Works in a project and in a script (cmake -P).
set(maker_info ${CMAKE_CURRENT_LIST_DIR}/../resources/maker_info.h)
get_filename_component(maker_info ${maker_info} ABSOLUTE)
if(NOT CMAKE_SCRIPT_MODE_FILE)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${maker_info})
endif()
file(STRINGS ${maker_info} maker_lines REGEX "^#define MAKER_[A-Z_]+ \"[^\"]*\"$")
foreach(line IN LISTS maker_lines)
  string(REGEX MATCH "^#define (MAKER_[A-Z_]+) \"([^\"]*)\"$" whole "${line}")
  set(${CMAKE_MATCH_1} "${CMAKE_MATCH_2}")
endforeach()
foreach(name MAKER_DEVELOPER_NAME MAKER_EMAIL MAKER_WEB_HOST MAKER_COPYRIGHT_YEAR)
  if(NOT DEFINED ${name})
    message(FATAL_ERROR "${maker_info} has no line #define ${name} \"...\"")
  endif()
endforeach()
# As MAKER_WEB_ADDRESS in maker_info.h joins it.
set(TARVEL_SITE_URL "https://${MAKER_WEB_HOST}/")
# Where players report faults, and where the sources are read.
set(TARVEL_BUGTRACKER_URL "${TARVEL_SITE_URL}bugs/")
set(TARVEL_SOURCE_URL "${TARVEL_SITE_URL}source/")
