# GUI library and the program. Included from src/CMakeLists.txt when KQ_BUILD_GUI is on.
find_package(wxWidgets 3.2 REQUIRED COMPONENTS core base)
include(${wxWidgets_USE_FILE})
pkg_check_modules(GTK3 REQUIRED IMPORTED_TARGET gtk+-3.0)
pkg_check_modules(ATK REQUIRED IMPORTED_TARGET atk)
pkg_check_modules(CANBERRA REQUIRED IMPORTED_TARGET libcanberra)
pkg_check_modules(X11 REQUIRED IMPORTED_TARGET x11)

file(GLOB_RECURSE KQ_GUI_SOURCES CONFIGURE_DEPENDS
  ${CMAKE_CURRENT_SOURCE_DIR}/speech/*.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/app/*.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/ui/*.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/watchlist/*.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/account/dialogs/*.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/analysis/dialogs/*.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/platform/gui/*.cpp)
# The speech bridges are shared libraries of their own; main.cpp is the program's entry.
list(FILTER KQ_GUI_SOURCES EXCLUDE REGEX "/speech/bridges/|/app/main\\.cpp$")

if(KQ_GUI_SOURCES)
  add_library(kq_gui STATIC ${KQ_GUI_SOURCES})
  target_include_directories(kq_gui PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
  target_link_libraries(kq_gui PUBLIC kq_base ${wxWidgets_LIBRARIES} PkgConfig::GTK3 PkgConfig::ATK
                        PkgConfig::CANBERRA PkgConfig::X11 ${CMAKE_DL_LIBS})
  # The toolkit's headers and definitions travel with the library to the programs and tests.
  target_include_directories(kq_gui SYSTEM PUBLIC ${wxWidgets_INCLUDE_DIRS})
  target_compile_definitions(kq_gui PUBLIC ${wxWidgets_DEFINITIONS})
endif()

if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/speech/bridges/CMakeLists.txt)
  add_subdirectory(speech/bridges)
endif()

if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/app/main.cpp AND TARGET kq_gui)
  add_executable(kelvane-quotes ${CMAKE_CURRENT_SOURCE_DIR}/app/main.cpp)
  target_link_libraries(kelvane-quotes PRIVATE kq_gui)
  # The program finds its speech bridges, sound folder and icon next to itself.
  set_target_properties(kelvane-quotes PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
endif()
