# Cross-compiles for Windows with clang and lld for the mingw-w64 x86_64 target, on the headers
# and libraries of the mingw-w64 gcc tool chain; llvm-windres compiles the resource script.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(TOOLCHAIN_PREFIX x86_64-w64-mingw32)

set(CMAKE_C_COMPILER clang)
set(CMAKE_C_COMPILER_TARGET ${TOOLCHAIN_PREFIX})
set(CMAKE_CXX_COMPILER clang++)
set(CMAKE_CXX_COMPILER_TARGET ${TOOLCHAIN_PREFIX})
# Debian ships the LLVM binary utilities under versioned names or in the LLVM folder only.
set(llvm_tool_dirs /usr/lib/llvm-16/bin /usr/lib/llvm-15/bin /usr/lib/llvm-14/bin)
find_program(CMAKE_RC_COMPILER NAMES llvm-windres PATHS ${llvm_tool_dirs} REQUIRED)
find_program(CMAKE_AR NAMES llvm-ar PATHS ${llvm_tool_dirs} REQUIRED)
find_program(CMAKE_RANLIB NAMES llvm-ranlib PATHS ${llvm_tool_dirs} REQUIRED)
set(CMAKE_RC_FLAGS_INIT "--target=pe-x86-64")
# The program-file checks read binutils' layout of the headers.
find_program(CMAKE_OBJDUMP NAMES ${TOOLCHAIN_PREFIX}-objdump REQUIRED)
find_program(CMAKE_STRIP NAMES ${TOOLCHAIN_PREFIX}-strip REQUIRED)

set(CMAKE_FIND_ROOT_PATH /usr/${TOOLCHAIN_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)

# clang does not find Debian's mingw-w64 libstdc++ (in a folder named like 12-win32) by itself:
# the gcc of the same target tells where its headers and libraries are.
execute_process(COMMAND ${TOOLCHAIN_PREFIX}-g++ -print-libgcc-file-name
                OUTPUT_VARIABLE libgcc_file OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE found)
if(NOT found EQUAL 0 OR NOT EXISTS "${libgcc_file}")
  message(FATAL_ERROR "${TOOLCHAIN_PREFIX}-g++ is needed for its libstdc++ (package g++-mingw-w64-x86-64)")
endif()
get_filename_component(gcc_dir "${libgcc_file}" DIRECTORY)
set(CMAKE_CXX_FLAGS_INIT "-isystem ${gcc_dir}/include/c++ -isystem ${gcc_dir}/include/c++/${TOOLCHAIN_PREFIX} -isystem ${gcc_dir}/include/c++/backward")

# lld links; each program carries its own C and C++ run-times, as in the gcc builds.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-fuse-ld=lld -L${gcc_dir} -static -static-libgcc -static-libstdc++")
