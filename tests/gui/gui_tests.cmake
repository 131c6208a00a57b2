# Tests of the GUI library: tests/<dir>/**/*_test.cpp for the GUI folders become test_<dir>, linked
# with kq_gui. Each test case runs on an X server of its own (scripts/gui-test-display), so the GUI
# label runs in parallel: ctest -L gui -j N.
if(NOT TARGET kq_gui)
  return()
endif()

# What every GUI test program gets: the accessibility check of shown windows, and the guard that
# fails a test on any toolkit warning (an object library, so that its start-up code is always linked).
add_library(kq_gui_test_support STATIC ${CMAKE_CURRENT_SOURCE_DIR}/gui_support/accessibility_check.cpp)
target_include_directories(kq_gui_test_support PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(kq_gui_test_support PUBLIC kq_gui GTest::gtest)
add_library(kq_gui_test_environment OBJECT ${CMAKE_CURRENT_SOURCE_DIR}/gui_support/gui_test_environment.cpp)
target_link_libraries(kq_gui_test_environment PUBLIC kq_gui GTest::gtest)

function(kq_add_gui_test_dir dir)
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*_test.cpp)
  if(NOT srcs)
    return()
  endif()
  string(REPLACE "/" "_" name "test_${dir}")
  # The views' tests share the toolkit environment and helpers of the shell's tests.
  if(dir STREQUAL "ui")
    list(APPEND srcs ${CMAKE_CURRENT_SOURCE_DIR}/app/gui_support_test.cpp)
  endif()
  add_executable(${name} ${srcs})
  target_link_libraries(${name} PRIVATE kq_gui kq_gui_test_support kq_gui_test_environment kq_test_support kq_test_main
                                        GTest::gmock)
  # The views' and the watch list's tests hear what is spoken through the bridges' recording mode.
  if((dir STREQUAL "ui" OR dir STREQUAL "watchlist") AND TARGET kq_boyctrl_bridge)
    add_dependencies(${name} kq_boyctrl_bridge kq_zdsr_bridge)
  endif()
  target_compile_definitions(${name} PRIVATE KQ_TEST_DATA_DIR="${CMAKE_CURRENT_SOURCE_DIR}/data"
                                             KQ_BIN_DIR="${CMAKE_BINARY_DIR}/bin")
  set_target_properties(${name} PROPERTIES CROSSCOMPILING_EMULATOR ${PROJECT_SOURCE_DIR}/scripts/gui-test-display)
  # Listing a sanitized program's tests takes longer than CMake's 5 s on a loaded machine.
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 120 PROPERTIES LABELS gui TIMEOUT 300)
endfunction()

foreach(dir speech app ui watchlist account/dialogs analysis/dialogs gui)
  kq_add_gui_test_dir(${dir})
endforeach()

# Extra targets and checks of a GUI test folder.
if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/speech/CMakeLists.txt)
  add_subdirectory(speech)
endif()
if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/ui/CMakeLists.txt)
  add_subdirectory(ui)
endif()
