# tarvel_add_wine_test(NAME name COMMAND program [args...]
#                      [TIMEOUT seconds] [SCREEN WxHxD] [LABELS label...] [FILES path...])
# Adds a CTest test that runs a Windows program under Wine through the harness: a private copy of
# this build tree's template prefix (made by the fixture test wine.prefix), its own Xvfb display,
# and its own artifacts folder <build>/wine-artifacts/<name>. The program may be a target name.
# FILES names the files and folders among the arguments that the program hands to the game, or
# writes for it: the harness puts copies in a short private folder and the arguments name those,
# so that no path the game sees grows with the path of the build.
# TIMEOUT (default 60) bounds the program; CTest's own bound leaves time for the clean-up.
# The harness is a bash script around Wine and Xvfb: on a Windows host no such test is added.
function(tarvel_add_wine_test)
  if(NOT CMAKE_HOST_UNIX)
    return()
  endif()
  cmake_parse_arguments(PARSE_ARGV 0 WT "" "NAME;TIMEOUT;SCREEN" "COMMAND;LABELS;FILES")
  if(NOT WT_NAME OR NOT WT_COMMAND)
    message(FATAL_ERROR "tarvel_add_wine_test needs NAME and COMMAND")
  endif()
  if(NOT WT_TIMEOUT)
    set(WT_TIMEOUT 60)
  endif()
  list(POP_FRONT WT_COMMAND program)
  if(TARGET ${program})
    set(program $<TARGET_FILE:${program}>)
  endif()
  set(options --timeout ${WT_TIMEOUT} --name ${WT_NAME}
      --artifacts ${TARVEL_WINE_ARTIFACTS}/${WT_NAME})
  if(WT_SCREEN)
    list(APPEND options --screen ${WT_SCREEN})
  endif()
  foreach(path ${WT_FILES})
    list(APPEND options --files ${path})
  endforeach()
  add_test(NAME ${WT_NAME} COMMAND ${TARVEL_WINE_RUN} ${options} ${program} ${WT_COMMAND})
  math(EXPR ctest_timeout "${WT_TIMEOUT} + 60")
  set_tests_properties(${WT_NAME} PROPERTIES
    FIXTURES_REQUIRED tarvel_wine_prefix
    TIMEOUT ${ctest_timeout}
    LABELS "wine;${WT_LABELS}")
endfunction()
