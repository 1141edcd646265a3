# Shared helpers for every room.

# Libraries many rooms use, found once for the whole tree.
find_package(nlohmann_json REQUIRED)
find_package(glm REQUIRED)
find_package(fmt REQUIRED)
find_package(Threads REQUIRED)

set(VIREON_CONTENT_DIR ${CMAKE_SOURCE_DIR}/content)

# vireon_library(NAME SOURCES ... [DEPS ...]): a static library for one room.
function(vireon_library name)
  cmake_parse_arguments(A "" "" "SOURCES;DEPS" ${ARGN})
  add_library(${name} STATIC ${A_SOURCES})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${A_DEPS})
  target_compile_options(${name} PRIVATE -Wall -Wextra -Wno-unused-parameter)
endfunction()

# vireon_test(NAME SOURCES ... [DEPS ...]): a GoogleTest executable registered with CTest.
# Tests run with the source tree's content/ and a scratch folder of their own.
function(vireon_test name)
  cmake_parse_arguments(A "" "" "SOURCES;DEPS;LABELS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  target_link_libraries(${name} PRIVATE ${A_DEPS} GTest::gtest GTest::gtest_main GTest::gmock)
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR})
  target_compile_definitions(${name} PRIVATE
    VIREON_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
    VIREON_CONTENT_DIR="${VIREON_CONTENT_DIR}"
    VIREON_BINARY_DIR="${CMAKE_BINARY_DIR}")
  # List values must reach the property with their semicolons escaped.
  string(REPLACE ";" "\\;" labels "${A_LABELS}")
  gtest_discover_tests(${name}
    DISCOVERY_TIMEOUT 60
    PROPERTIES LABELS "${labels}"
    ENVIRONMENT "SDL_AUDIODRIVER=dummy\\;SDL_VIDEODRIVER=offscreen")
endfunction()
