# Builds the content (songs, effects, scenes, sprites, packages, version document) a second time in a
# fresh build folder of its own and compares it byte for byte with the build's own.
#   cmake -DSOURCE=... -DBINARY=... -DGENERATOR=... -DCC=... -DCXX=... -DJOBS=2 -P ContentReproducible.cmake
# Both builds use the same compilers: gcc and clang round some library maths differently in the
# last bit, which shows in the ray-traced skin thumbnails.
set(second ${BINARY}/tests/desktop/second-content)
file(REMOVE_RECURSE ${second})
execute_process(
  COMMAND ${CMAKE_COMMAND} -S ${SOURCE} -B ${second} -G ${GENERATOR} -DCMAKE_BUILD_TYPE=Release
          -DCMAKE_C_COMPILER=${CC} -DCMAKE_CXX_COMPILER=${CXX}
          -DVIREON_BUILD_TESTS=OFF -DVIREON_BUILD_BENCH=OFF
  OUTPUT_QUIET RESULT_VARIABLE rc)
if(rc)
  message(FATAL_ERROR "configuring the second content build failed")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} --build ${second} -j ${JOBS} --target packages vireon_ui_art promo_content
                OUTPUT_QUIET RESULT_VARIABLE rc)
if(rc)
  message(FATAL_ERROR "the second content build failed")
endif()

set(differ)
foreach(folder content server)
  file(GLOB_RECURSE files RELATIVE ${BINARY}/${folder} ${BINARY}/${folder}/*)
  # Tests leave their own fixtures in the build's content folder; those are not content.
  list(FILTER files EXCLUDE REGEX "^Fixtures/")
  file(GLOB_RECURSE again RELATIVE ${second}/${folder} ${second}/${folder}/*)
  # A file only in this build tree is a leftover of an older build (a renamed sprite), not
  # something a clean build makes: noted, not compared.
  set(stale ${files})
  list(REMOVE_ITEM stale ${again})
  if(stale)
    message(STATUS "left over from older builds, not compared: ${stale}")
    list(REMOVE_ITEM files ${stale})
  endif()
  foreach(f IN LISTS files again)
    if(EXISTS ${BINARY}/${folder}/${f})
      file(SHA256 ${BINARY}/${folder}/${f} a)
    else()
      set(a missing)
    endif()
    if(EXISTS ${second}/${folder}/${f})
      file(SHA256 ${second}/${folder}/${f} b)
    else()
      set(b missing)
    endif()
    if(NOT a STREQUAL b)
      list(APPEND differ "${folder}/${f}")
    endif()
  endforeach()
endforeach()
if(differ)
  string(REPLACE ";" "\n  " differ "${differ}")
  message(FATAL_ERROR "content differs between two builds:\n  ${differ}")
endif()
file(REMOVE_RECURSE ${second})
message(STATUS "content reproducible")
