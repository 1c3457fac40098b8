# Cross-build for Windows x86-64 with Debian's MinGW-w64 (POSIX threads flavour).
#
# The libraries the build needs on Windows live in one static prefix made by
# scripts/build-mingw-deps.sh (TSR_MINGW_PREFIX); nothing is searched for in the Linux
# system folders. The runtime is linked statically, so the programs need no MinGW DLL
# beside them. The tests run under wine through cmake/wine-run.sh.

set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR AMD64)

set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)
set(CMAKE_AR x86_64-w64-mingw32-ar CACHE FILEPATH "")
set(CMAKE_RANLIB x86_64-w64-mingw32-ranlib CACHE FILEPATH "")

if(NOT TSR_MINGW_PREFIX)
    if(DEFINED ENV{TSR_MINGW_PREFIX})
        set(_tsr_prefix "$ENV{TSR_MINGW_PREFIX}")
    elseif(DEFINED ENV{XDG_CACHE_HOME})
        set(_tsr_prefix "$ENV{XDG_CACHE_HOME}/tessara/mingw-w64")
    else()
        set(_tsr_prefix "$ENV{HOME}/.cache/tessara/mingw-w64")
    endif()
    set(TSR_MINGW_PREFIX "${_tsr_prefix}" CACHE PATH "The static Windows libraries of the build")
endif()
# try_compile projects read this file again and must see the same prefix.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES TSR_MINGW_PREFIX)

set(CMAKE_FIND_ROOT_PATH "${TSR_MINGW_PREFIX}")
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# pkg-config answers for the Windows prefix only, with what static linking needs.
set(ENV{PKG_CONFIG_LIBDIR} "${TSR_MINGW_PREFIX}/lib/pkgconfig")
unset(ENV{PKG_CONFIG_PATH})
set(PKG_CONFIG_ARGN --static)

# JUCE's modules are plain sources; its CMake package and its host tool juceaide are the
# Linux ones, which is right for a cross-build.
file(GLOB _tsr_juce_dirs /usr/lib/*/cmake/JUCE-* /usr/lib/cmake/JUCE-*)
if(_tsr_juce_dirs AND NOT JUCE_DIR)
    list(GET _tsr_juce_dirs 0 JUCE_DIR)
endif()

# JUCE's larger translation units pass the COFF limit of 32767 sections.
set(CMAKE_CXX_FLAGS_INIT "-Wa,-mbig-obj")

set(_tsr_static_runtime "-static -static-libgcc -static-libstdc++")
set(CMAKE_EXE_LINKER_FLAGS_INIT "${_tsr_static_runtime}")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "${_tsr_static_runtime}")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "${_tsr_static_runtime}")

# The tests run under wine in a prefix of the build tree's own.
set(CMAKE_CROSSCOMPILING_EMULATOR "${CMAKE_CURRENT_LIST_DIR}/wine-run.sh;${CMAKE_BINARY_DIR}/wine-prefix")
