# catalox_library(<target> [QT] [LIBS <libs...>])
# One static library per folder: every .cpp/.h of the calling folder belongs to it.
function(catalox_library target)
  cmake_parse_arguments(ARG "QT" "" "LIBS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  add_library(${target} STATIC ${srcs})
  target_include_directories(${target} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR} ${PROJECT_SOURCE_DIR})
  if(ARG_QT)
    set_target_properties(${target} PROPERTIES AUTOMOC ON)
    catalox_autogen_follows_sources(${target} "${srcs}")
  endif()
  target_link_libraries(${target} PUBLIC ${ARG_LIBS})
endfunction()

# catalox_autogen_follows_sources(<target> <sources>)
# With Ninja, moc runs again only for headers it has seen: a header added later
# (found by the glob at the next configure) would get no moc output. When the
# list of sources changes, the stamp of the target's moc run is dropped.
function(catalox_autogen_follows_sources target sources)
  set(list_file ${CMAKE_CURRENT_BINARY_DIR}/${target}_autogen_sources.txt)
  set(old "")
  if(EXISTS ${list_file})
    file(READ ${list_file} old)
  endif()
  if(NOT old STREQUAL "${sources}")
    file(WRITE ${list_file} "${sources}")
    file(REMOVE ${CMAKE_CURRENT_BINARY_DIR}/${target}_autogen/timestamp)
  endif()
endfunction()

# catalox_test(<target> DIR <folder under tests/> [QT] [LIBS <libs...>])
# One test executable per folder. With QT the tests run inside a QApplication
# on the offscreen platform.
function(catalox_test target)
  cmake_parse_arguments(ARG "QT" "DIR" "LIBS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tests/${ARG_DIR}/*.cpp)
  if(NOT srcs)
    return()
  endif()
  add_executable(${target} ${srcs})
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  target_compile_definitions(${target} PRIVATE CATALOX_TEST_DATA="${PROJECT_SOURCE_DIR}/tests/data")
  if(ARG_QT)
    set_target_properties(${target} PROPERTIES AUTOMOC ON)
    catalox_autogen_follows_sources(${target} "${srcs}")
    target_link_libraries(${target} PRIVATE catalox_test_main_qt ${ARG_LIBS})
  else()
    target_link_libraries(${target} PRIVATE GTest::gtest GTest::gmock GTest::gtest_main ${ARG_LIBS})
  endif()
  gtest_discover_tests(${target}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES TIMEOUT 120 ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LC_ALL=C.UTF-8;LANG=")
endfunction()
