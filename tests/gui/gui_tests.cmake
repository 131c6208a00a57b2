# Tests of the GUI library. They run under Xvfb (scripts/test starts ctest -L gui inside xvfb-run):
# tests/<dir>/**/*_test.cpp for the GUI folders become test_<dir>, linked with kq_gui.
if(NOT TARGET kq_gui)
  return()
endif()

function(kq_add_gui_test_dir dir)
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*_test.cpp)
  if(NOT srcs)
    return()
  endif()
  string(REPLACE "/" "_" name "test_${dir}")
  add_executable(${name} ${srcs})
  target_link_libraries(${name} PRIVATE kq_gui kq_test_support kq_test_main GTest::gmock)
  target_compile_definitions(${name} PRIVATE KQ_TEST_DATA_DIR="${CMAKE_CURRENT_SOURCE_DIR}/data"
                                             KQ_BIN_DIR="${CMAKE_BINARY_DIR}/bin")
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST PROPERTIES LABELS gui TIMEOUT 300 RUN_SERIAL TRUE)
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
