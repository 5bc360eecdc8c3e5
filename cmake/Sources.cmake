# Every library takes all sources under its folders, so adding a file needs no CMake change.
function(platformer_sources out)
  set(result)
  foreach(dir ${ARGN})
    file(GLOB_RECURSE found CONFIGURE_DEPENDS ${dir}/*.cpp)
    list(APPEND result ${found})
  endforeach()
  set(${out} ${result} PARENT_SCOPE)
endfunction()

# Sets SDL's dummy drivers unless the caller chose others; linked into every test executable.
set(PLATFORMER_HEADLESS_TEST_ENVIRONMENT ${CMAKE_CURRENT_LIST_DIR}/../tests/support/headless_environment.cpp)

# One test executable per tree under tests/ (engine_tests, data_tests, ...), each case a CTest test.
function(platformer_test_tree name dirs)
  set(found)
  foreach(dir ${dirs})
    file(GLOB_RECURSE more CONFIGURE_DEPENDS ${dir}/*_test.cpp)
    list(APPEND found ${more})
  endforeach()
  if(NOT found)
    return()
  endif()
  add_executable(${name} ${found} ${PLATFORMER_HEADLESS_TEST_ENVIRONMENT})
  target_link_libraries(${name} PRIVATE test_support ${ARGN} GTest::gtest GTest::gmock GTest::gtest_main)
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST WORKING_DIRECTORY ${CMAKE_BINARY_DIR}
                       PROPERTIES ENVIRONMENT "SDL_VIDEODRIVER=dummy;SDL_AUDIODRIVER=dummy")
endfunction()
