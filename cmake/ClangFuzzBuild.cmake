# Builds every fuzz target with clang, in a build folder of its own: the tree has to compile
# with clang and its sanitizers, not only with GCC, or nothing can be fuzzed. Run by ctest
# (ClangBuild.FuzzTargets). Unoptimised, so that it costs the test suite as little as it can;
# a second run only rebuilds what changed.
#   cmake -DSOURCE_DIR=… -DBINARY_DIR=… -DCLANGXX=… -P ClangFuzzBuild.cmake
# A folder configured with another compiler would be configured afresh by cmake, without the
# options below: start it anew instead.
if(EXISTS ${BINARY_DIR}/CMakeCache.txt)
  file(STRINGS ${BINARY_DIR}/CMakeCache.txt compiler REGEX "^CMAKE_CXX_COMPILER:")
  string(REGEX REPLACE "^[^=]*=" "" compiler "${compiler}")
  if(NOT compiler STREQUAL CLANGXX)
    file(REMOVE ${BINARY_DIR}/CMakeCache.txt)
    file(REMOVE_RECURSE ${BINARY_DIR}/CMakeFiles)
  endif()
endif()
execute_process(
  COMMAND ${CMAKE_COMMAND} -S ${SOURCE_DIR} -B ${BINARY_DIR} -G Ninja
          -DCMAKE_CXX_COMPILER=${CLANGXX} -DCMAKE_BUILD_TYPE=Debug -DKIV_FUZZ=ON
          -DKIV_BUILD_TESTS=OFF -DKIV_BUILD_BENCH=OFF -DKIV_CHECK_FORMAT=OFF
  RESULT_VARIABLE configured)
if(NOT configured EQUAL 0)
  message(FATAL_ERROR "configuring the clang build failed")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} --build ${BINARY_DIR} --target fuzz_targets -- -j2
                RESULT_VARIABLE built)
if(NOT built EQUAL 0)
  message(FATAL_ERROR "the fuzz targets do not build with clang")
endif()
message(STATUS "the fuzz targets build with clang")
