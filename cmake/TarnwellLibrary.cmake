# tw_library(NAME [EXCLUDE sub-folders...] [DEPS targets...]): a static library from every
# .cpp of the calling folder and its sub-folders (one per codec in imageio/) but the excluded
# ones. Sources are globbed so that adding a file needs no build-file change.
function(tw_library name)
  cmake_parse_arguments(ARG "" "" "EXCLUDE;DEPS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  foreach(folder ${ARG_EXCLUDE})
    list(FILTER sources EXCLUDE REGEX "^${CMAKE_CURRENT_SOURCE_DIR}/${folder}/")
  endforeach()
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
endfunction()

# tw_gtest(NAME FOLDER [DEPS targets...]): one GoogleTest program from every .cpp in FOLDER,
# each test registered with CTest.
function(tw_gtest name folder)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${folder}/*.cpp)
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE tw_testsupport ${ARG_DEPS} GTest::gtest_main GTest::gmock)
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST NO_PRETTY_VALUES
                       PROPERTIES ENVIRONMENT "TW_SHARED_PHOTOS=${PROJECT_SOURCE_DIR}/../shared/photos")
endfunction()
