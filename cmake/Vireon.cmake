# Shared helpers for every room.

# Libraries many rooms use, found once for the whole tree.
find_package(nlohmann_json REQUIRED)
find_package(glm REQUIRED)
find_package(fmt REQUIRED)
find_package(Threads REQUIRED)

set(VIREON_CONTENT_DIR ${CMAKE_SOURCE_DIR}/content)

# Every target of the tree (rooms, apps, tests, benchmarks, tools) builds with the same
# warnings; VIREON_WERROR (CI) turns them into errors.
option(VIREON_WERROR "Treat compiler warnings as errors" OFF)
add_compile_options($<$<COMPILE_LANGUAGE:C,CXX>:-Wall> $<$<COMPILE_LANGUAGE:C,CXX>:-Wextra>
                    $<$<COMPILE_LANGUAGE:CXX>:-Wno-unused-parameter>
                    # GCC 12 warns on designated initializers that leave fields to their
                    # defaults, and gives false -Wrestrict reports inside std::string.
                    $<$<COMPILE_LANGUAGE:C,CXX>:-Wno-missing-field-initializers>
                    $<$<AND:$<COMPILE_LANGUAGE:CXX>,$<CXX_COMPILER_ID:GNU>>:-Wno-restrict>)
if(VIREON_WERROR)
  add_compile_options($<$<COMPILE_LANGUAGE:C,CXX>:-Werror>)
endif()

# Release builds carry the distribution's hardening, from dpkg-buildflags as Debian's own
# packages get it (stack protector, stack clash protection, _FORTIFY_SOURCE, full RELRO and
# immediate binding), and line tables (-g1) for the crash reports' files and lines and for the
# packages' split debug information. The preset's optimisation stays; prefix maps are left out
# (they would put this checkout's path into every command line).
option(VIREON_HARDENING "Release builds with the hardening flags of dpkg-buildflags" ON)
find_program(VIREON_DPKG_BUILDFLAGS dpkg-buildflags)
if(VIREON_HARDENING AND VIREON_DPKG_BUILDFLAGS AND CMAKE_BUILD_TYPE STREQUAL "Release")
  foreach(kind CPPFLAGS CXXFLAGS LDFLAGS)
    execute_process(
      COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all
              ${VIREON_DPKG_BUILDFLAGS} --get ${kind}
      OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    separate_arguments(flags UNIX_COMMAND "${flags}")
    list(FILTER flags EXCLUDE REGEX "^-O|^-g|prefix-map")
    if(kind STREQUAL "LDFLAGS")
      add_link_options(${flags})
    else()
      foreach(f IN LISTS flags)
        add_compile_options($<$<COMPILE_LANGUAGE:C,CXX>:${f}>)
      endforeach()
    endif()
  endforeach()
  add_compile_options($<$<COMPILE_LANGUAGE:C,CXX>:-g1>)
endif()

# Every program reports the project's version (--version).
add_compile_definitions(VIREON_VERSION="${PROJECT_VERSION}")
# Command lines of the game and the tools (header-only; kept in .cpp files).
find_package(CLI11 REQUIRED)

# Precompiled headers: the standard library, GLM and JSON are parsed once per build rather than
# in each of some 400 files (a third of a clang sanitizer build, a fifth of a gcc one). Two
# carriers: vireon_pch for the rooms, programs and benchmarks, vireon_test_pch (GoogleTest
# besides) for the tests, whose own code builds with flags of its own. A compiler takes a
# precompiled header only where the flags and feature macros match, so every user gets the
# carrier's: -pthread and the POSIX feature macros the SDL packages add to a third of the files
# (no effect next to the _GNU_SOURCE that g++ and clang++ define). -DVIREON_PCH=OFF builds
# without, which shows a file that leans on the header for an include of its own.
option(VIREON_PCH "Precompile the standard library, GLM, JSON and GoogleTest headers" ON)
set(VIREON_PCH_HEADERS
  <algorithm> <array> <atomic> <chrono> <cmath> <cstdint> <cstdio> <cstring> <deque>
  <filesystem> <fstream> <functional> <map> <memory> <mutex> <optional> <random> <set> <string>
  <string_view> <thread> <unordered_map> <vector>
  <glm/glm.hpp> <glm/gtc/matrix_transform.hpp> <glm/gtc/quaternion.hpp> <nlohmann/json.hpp>)

# _vireon_pch_flags(TARGET): the flags a precompiled header and each of its users share.
function(_vireon_pch_flags target)
  target_compile_options(${target} PRIVATE $<$<COMPILE_LANGUAGE:CXX>:-pthread>)
  target_compile_definitions(${target} PRIVATE
    $<$<COMPILE_LANGUAGE:CXX>:_REENTRANT> $<$<COMPILE_LANGUAGE:CXX>:_DEFAULT_SOURCE>
    $<$<COMPILE_LANGUAGE:CXX>:_XOPEN_SOURCE=600>)
endfunction()

# _vireon_pch_carrier(NAME HEADERS... ): an object library of one empty file that precompiles
# HEADERS; the flags of the users are added by the caller.
function(_vireon_pch_carrier name)
  set(src ${CMAKE_BINARY_DIR}/pch/${name}.cpp)
  file(CONFIGURE OUTPUT ${src} CONTENT "// Carries the precompiled header ${name}.\n")
  add_library(${name} OBJECT ${src})
  target_link_libraries(${name} PRIVATE nlohmann_json::nlohmann_json glm::glm)
  target_precompile_headers(${name} PRIVATE ${ARGN})
  _vireon_pch_flags(${name})
  # Clang stamps the header with the time it was built, which would defeat ccache.
  if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    target_compile_options(${name} PRIVATE -Xclang -fno-pch-timestamp)
  endif()
endfunction()

# vireon_use_pch(TARGET [TEST]): TARGET's C++ files start from the rooms' precompiled header
# (TEST: the tests' one).
function(vireon_use_pch target)
  if(NOT VIREON_PCH)
    return()
  endif()
  set(carrier vireon_pch)
  if(ARGN STREQUAL "TEST")
    set(carrier vireon_test_pch)
  endif()
  target_precompile_headers(${target} REUSE_FROM ${carrier})
  _vireon_pch_flags(${target})
endfunction()

if(VIREON_PCH)
  # ccache takes a precompiled header's users once it may ignore the header's time stamps and
  # the __DATE__-like macros, which no file of ours uses.
  find_program(VIREON_ENV env)
  if(VIREON_ENV AND CMAKE_CXX_COMPILER_LAUNCHER MATCHES "ccache$")
    set(CMAKE_CXX_COMPILER_LAUNCHER ${VIREON_ENV}
        CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
        ${CMAKE_CXX_COMPILER_LAUNCHER})
  endif()
  _vireon_pch_carrier(vireon_pch ${VIREON_PCH_HEADERS})
endif()

# vireon_test_pch(): the tests' carrier, once GoogleTest is found; built with the tests' flags.
function(vireon_test_pch)
  if(NOT VIREON_PCH)
    return()
  endif()
  _vireon_pch_carrier(vireon_test_pch ${VIREON_PCH_HEADERS} <gtest/gtest.h>)
  target_link_libraries(vireon_test_pch PRIVATE GTest::gtest)
  _vireon_test_flags(vireon_test_pch)
endfunction()

# vireon_library(NAME SOURCES ... [DEPS ...]): a static library for one room.
function(vireon_library name)
  cmake_parse_arguments(A "" "" "SOURCES;DEPS" ${ARGN})
  add_library(${name} STATIC ${A_SOURCES})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${A_DEPS})
  vireon_use_pch(${name})
endfunction()

# vireon_content_roots(TARGET): the build tree's content folders, listed beside the program
# (content-roots.txt, relative paths) where engine/io Paths::ContentRoots finds them; an
# installed program finds <prefix>/share/vireon/content instead.
function(vireon_content_roots target)
  get_target_property(dir ${target} BINARY_DIR)
  file(RELATIVE_PATH src ${dir} ${VIREON_CONTENT_DIR})
  file(RELATIVE_PATH gen ${dir} ${CMAKE_BINARY_DIR}/content)
  # Programs here go to their folder's binary directory, so one file serves them all.
  file(CONFIGURE OUTPUT ${dir}/content-roots.txt CONTENT "${src}\n${gen}\n")
  # The level packages as the content server serves them (tools/pack), the game's own content
  # source when no host is configured.
  file(RELATIVE_PATH server ${dir} ${CMAKE_BINARY_DIR}/server)
  file(CONFIGURE OUTPUT ${dir}/packages-root.txt CONTENT "${server}\n")
endfunction()

# _vireon_test_flags(TARGET): how the tests' own code compiles.
function(_vireon_test_flags target)
  # GoogleTest's EXPECT_* expand to an if/else that is safe after an unbraced `if`.
  target_compile_options(${target} PRIVATE -Wno-dangling-else)
  # The tests' own code needs no -O3 (the code under test keeps it); a third less to compile.
  target_compile_options(${target} PRIVATE $<$<CONFIG:Release>:-O1>)
  # Nor optimisation at all in a debug or sanitizer build, where CI makes the code under test
  # -O1: half the sanitizer build's test compile time, the suite as fast.
  target_compile_options(${target} PRIVATE $<$<CONFIG:Debug>:-O0>)
  # GCC 12 at -O1 reports the copy inside `std::string(a) + "b"` as out of bounds once <string>
  # comes from a precompiled header (the std::string false positives of -Wrestrict above); the
  # sanitizer suite checks the tests' bounds at run time.
  target_compile_options(${target} PRIVATE
    $<$<CXX_COMPILER_ID:GNU>:-Wno-array-bounds> $<$<CXX_COMPILER_ID:GNU>:-Wno-stringop-overflow>)
endfunction()

# vireon_test(NAME SOURCES ... [DEPS ...] [LABELS ...] [SERIAL] [COST N]): a GoogleTest executable
# registered with CTest. Tests run with the source tree's content/ and a scratch folder of their
# own. SERIAL runs its cases alone (they measure wall-clock timing that other tests would skew).
# COST (about the seconds a case takes) starts long cases first where CTest has no timings of
# its own yet, as on a fresh clone, so that they do not form the tail of the run.
function(vireon_test name)
  cmake_parse_arguments(A "SERIAL" "COST" "SOURCES;DEPS;LABELS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  target_link_libraries(${name} PRIVATE ${A_DEPS} GTest::gtest GTest::gtest_main GTest::gmock)
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR})
  _vireon_test_flags(${name})
  target_compile_definitions(${name} PRIVATE
    VIREON_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
    VIREON_CONTENT_DIR="${VIREON_CONTENT_DIR}"
    VIREON_BINARY_DIR="${CMAKE_BINARY_DIR}")
  vireon_use_pch(${name} TEST)
  vireon_content_roots(${name})
  # List values must reach the property with their semicolons escaped.
  string(REPLACE ";" "\\;" labels "${A_LABELS}")
  set(serial "")
  if(A_SERIAL)
    set(serial RUN_SERIAL TRUE)
  endif()
  if(A_COST)
    list(APPEND serial COST ${A_COST})
  endif()
  gtest_discover_tests(${name}
    DISCOVERY_TIMEOUT 60
    PROPERTIES LABELS "${labels}" ${serial}
    ENVIRONMENT "SDL_AUDIODRIVER=dummy\\;SDL_VIDEODRIVER=offscreen")
endfunction()

# vireon_driver_test(NAME SOURCES ... [DEPS ...] [LABELS ...] [SERIAL]): a test that runs the real
# executable with driver scripts (tests/driver/DriverRun.h); the game is built first.
function(vireon_driver_test name)
  vireon_test(${name} ${ARGN})
  target_link_libraries(${name} PRIVATE vireon_driver_run)
  add_dependencies(${name} vireon)
endfunction()

# vireon_level_test(NAME ...): a driver test over the shipped levels; their scenes and the
# downloadable packages are built first too.
function(vireon_level_test name)
  vireon_driver_test(${name} ${ARGN})
  foreach(content levels packages)
    if(TARGET ${content})
      add_dependencies(${name} ${content})
    endif()
  endforeach()
endfunction()

# vireon_register_components(TARGET FUNCTION NAMESPACE): generates FUNCTION(), which registers
# every component declared with ENG_COMPONENT(Name) in a header of the target's folder, so a
# room that grows one class at a time never edits a shared registration list.
function(vireon_register_components target function namespace)
  file(GLOB headers CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  set(includes "")
  set(calls "")
  foreach(h IN LISTS headers)
    file(STRINGS ${h} decls REGEX "^[ \t]*ENG_COMPONENT\\([A-Za-z0-9_]+\\)")
    if(decls)
      file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR} ${h})
      string(APPEND includes "#include \"${rel}\"\n")
      foreach(d IN LISTS decls)
        string(REGEX REPLACE ".*ENG_COMPONENT\\(([A-Za-z0-9_]+)\\).*" "\\1" name "${d}")
        string(APPEND calls "  r.Register<${name}>();\n")
      endforeach()
    endif()
  endforeach()
  set(out ${CMAKE_CURRENT_BINARY_DIR}/${function}.gen.cpp)
  file(CONFIGURE OUTPUT ${out} CONTENT
"// Generated by vireon_register_components from the headers of this room.
#include \"engine/core/ComponentRegistry.h\"
${includes}
namespace ${namespace} {
void ${function}() {
  [[maybe_unused]] auto& r = eng::ComponentRegistry::Get();
${calls}}
}  // namespace ${namespace}
")
  target_sources(${target} PRIVATE ${out})
endfunction()
