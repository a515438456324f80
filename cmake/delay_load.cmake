# tarvel_delay_load(<target>): links the program so that comdlg32, shell32 and oleaut32 are
# loaded at the first call into them (Open Image, Visit Website, the picture decoders) instead of
# at start-up. Only the link changes; the code calls the functions as before.
#
# MinGW: one delay-import library per DLL, made by dlltool from a .def file that lists the
# functions the game calls. 32-bit names carry the stdcall decoration (@ and the bytes of the
# arguments) that the compiler gives the references; --kill-at imports them by the plain name the
# DLL exports. MSVC: /DELAYLOAD with the linker's own helper library.

# DLL, function and the bytes of its arguments on 32-bit.
set(TARVEL_DELAY_LOADED_FUNCTIONS
  comdlg32 GetOpenFileNameA 4
  comdlg32 CommDlgExtendedError 0
  shell32 ShellExecuteA 24
  oleaut32 OleLoadPicture 20
  oleaut32 OleCreatePictureIndirect 16)
set(TARVEL_DELAY_LOADED_DLLS comdlg32 shell32 oleaut32)
# Not with clang and lld: lld links binutils' delay-import libraries but puts the import address
# table in read-only data, so the first call into such a DLL faults when the helper writes the
# address there (seen under Wine at Open Image); and lld's own --delayload does not apply to the
# mingw-w64 import libraries. That build loads the three DLLs at start-up.
if(MINGW AND CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  set(TARVEL_DELAY_LOADED_FUNCTIONS "")
  set(TARVEL_DELAY_LOADED_DLLS "")
endif()

function(tarvel_delay_load target)
  if(MSVC)
    foreach(dll ${TARVEL_DELAY_LOADED_DLLS})
      target_link_options(${target} PRIVATE /DELAYLOAD:${dll}.dll)
    endforeach()
    target_link_libraries(${target} PRIVATE delayimp)
    return()
  endif()
  if(NOT TARVEL_DELAY_LOADED_DLLS)
    return()
  endif()
  if(NOT MINGW OR NOT CMAKE_DLLTOOL)
    message(WARNING "no dlltool: ${target} loads ${TARVEL_DELAY_LOADED_DLLS} at start-up")
    return()
  endif()
  set(folder ${CMAKE_CURRENT_BINARY_DIR}/delay_load)
  set(libraries)
  # Each function's stub, which the first call goes through, is asked for by name: the code calls
  # through the import address table only, and the 32-bit linker drops a stub that no symbol asks
  # for, leaving a null address in the table.
  set(entries ${TARVEL_DELAY_LOADED_FUNCTIONS})
  while(entries)
    list(POP_FRONT entries entry_dll function bytes)
    if(CMAKE_SIZEOF_VOID_P EQUAL 4)
      target_link_options(${target} PRIVATE "LINKER:-u,_${function}@${bytes}")
    else()
      target_link_options(${target} PRIVATE "LINKER:-u,${function}")
    endif()
  endwhile()
  foreach(dll ${TARVEL_DELAY_LOADED_DLLS})
    set(exports "")
    set(entries ${TARVEL_DELAY_LOADED_FUNCTIONS})
    while(entries)
      list(POP_FRONT entries entry_dll function bytes)
      if(entry_dll STREQUAL dll)
        if(CMAKE_SIZEOF_VOID_P EQUAL 4)
          string(APPEND exports "${function}@${bytes}\n")
        else()
          string(APPEND exports "${function}\n")
        endif()
      endif()
    endwhile()
    file(CONFIGURE OUTPUT ${folder}/${dll}.def CONTENT "LIBRARY ${dll}.dll\nEXPORTS\n${exports}" @ONLY)
    set(library ${folder}/lib${dll}_delay.a)
    add_custom_command(OUTPUT ${library}
      COMMAND ${CMAKE_DLLTOOL} --kill-at --input-def ${dll}.def --output-delaylib lib${dll}_delay.a
      # Named from within the folder: dlltool names its symbols after the path it is given, and
      # the build folder's path has no place in the program file.
      WORKING_DIRECTORY ${folder}
      DEPENDS ${folder}/${dll}.def ${CMAKE_CURRENT_FUNCTION_LIST_FILE}
      COMMENT "delay-import library for ${dll}.dll")
    list(APPEND libraries ${library})
  endforeach()
  add_custom_target(${target}_delay_libraries DEPENDS ${libraries})
  add_dependencies(${target} ${target}_delay_libraries)
  # Whole, and among the options, which come before every library: the functions are then
  # defined before any folder's library asks for them, wherever the link puts the DLLs' own
  # import libraries.
  # Named relative to the folder the link runs in: GNU ld orders the import tables' sections by
  # the path of the archive they come from, so an absolute path would put the build folder's
  # place beside /usr into the program file (a build in /root and one in /work differed).
  set(link_folder ${CMAKE_CURRENT_BINARY_DIR})
  if(CMAKE_GENERATOR MATCHES "Ninja")
    set(link_folder ${CMAKE_BINARY_DIR})
  endif()
  set(relative_libraries "")
  foreach(library ${libraries})
    file(RELATIVE_PATH relative ${link_folder} ${library})
    list(APPEND relative_libraries ${relative})
  endforeach()
  list(JOIN relative_libraries " " library_list)
  target_link_options(${target} PRIVATE "SHELL:-Wl,--whole-archive ${library_list} -Wl,--no-whole-archive")
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${libraries})
endfunction()
