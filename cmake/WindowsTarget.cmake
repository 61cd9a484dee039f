# The Windows target, included from the top CMakeLists.txt. The programs' sources are the
# same as on Linux; what differs is beneath them: "win32/*.h" are the system's headers
# (platform/win32/windows) and the framework's window classes are its Windows backend
# (platform/afx/windows), whose include folder comes first so that afx/WinUser.h and
# afx/WinGdi.h are the system's declarations there.
enable_testing()
include(GoogleTest)

set(VANTREL_BIN_DIR ${CMAKE_BINARY_DIR}/bin)

# The programs reach afx/ as on Linux; win32/ comes from the platform's interface library.
set(VANTREL_INCLUDE_LINKS ${CMAKE_BINARY_DIR}/include)
file(MAKE_DIRECTORY ${VANTREL_INCLUDE_LINKS})
file(CREATE_LINK ${PROJECT_SOURCE_DIR}/platform/afx ${VANTREL_INCLUDE_LINKS}/afx SYMBOLIC)
set(VANTREL_PUBLIC_INCLUDE ${PROJECT_SOURCE_DIR}/platform/afx/windows/include ${VANTREL_INCLUDE_LINKS})

# The shipped programs are built for size (the windows preset's MinSizeRel): unused functions
# and data are dropped and the symbols stripped, so that each program stays small with the
# run-time linked in.
if(CMAKE_BUILD_TYPE STREQUAL "MinSizeRel")
  add_compile_options(-ffunction-sections -fdata-sections)
  add_link_options(-Wl,--gc-sections -s)
endif()

include(${PROJECT_SOURCE_DIR}/cmake/WindowsResources.cmake)

add_subdirectory(platform/win32/windows)
add_subdirectory(platform/afx/core)
# The automation driver over the system's windows (the programs' entry point runs a script
# through it), its test over a program of ours, and the benchmarks' yardsticks.
set(VANTREL_WINDOWS_API_INCLUDE ${PROJECT_SOURCE_DIR}/platform/win32/windows/include)
add_subdirectory(platform/afx/automation)
add_subdirectory(platform/afx/windows)
add_subdirectory(wizard)
add_subdirectory(launcher)
add_subdirectory(tests/conformance/windows)
add_subdirectory(tests/windows)
add_subdirectory(tests/resources)
add_subdirectory(tests/registry-view)
add_subdirectory(tests/windows-automation)
add_subdirectory(tests/e2e-windows)
add_subdirectory(bench/windows)
