# Qwt 6.1 from Debian ships no CMake package: wrap it as an imported target so
# its headers count as system headers.
find_path(QWT_INCLUDE_DIR qwt_plot.h PATHS /usr/include/qwt /usr/include/qt5/qwt)
find_library(QWT_LIBRARY NAMES qwt-qt5 qwt)
if(QWT_INCLUDE_DIR AND QWT_LIBRARY AND NOT TARGET Qwt::Qwt)
  add_library(Qwt::Qwt UNKNOWN IMPORTED)
  set_target_properties(Qwt::Qwt PROPERTIES
    IMPORTED_LOCATION "${QWT_LIBRARY}"
    INTERFACE_INCLUDE_DIRECTORIES "${QWT_INCLUDE_DIR}"
    INTERFACE_LINK_LIBRARIES "Qt5::Widgets")
endif()

# The subsystem folders, in dependency order. Folders that do not exist yet
# are skipped, so each subsystem lands on its own.
set(QUORVANE_SUBSYSTEMS
  foundation model setups transformations integrations graphs store
  views navigation settingspages transformationediting setupediting
  sensornetwork analytics mainwindow robustness)

macro(quorvane_add_subsystems)
  foreach(sub IN LISTS QUORVANE_SUBSYSTEMS)
    if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${sub}/CMakeLists.txt)
      add_subdirectory(${sub})
    endif()
  endforeach()
endmacro()

# quorvane_add_library(name SOURCES ... LIBS ...)
function(quorvane_add_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_LIBS})
  quorvane_pch(${name})
endfunction()

# quorvane_add_test(name SOURCES ... LIBS ...): one Qt Test executable, one CTest test.
# A long program can be run as several tests, one per PARTS entry
# "label:function,function", so that CTest runs its parts side by side.
function(quorvane_add_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;PARTS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE Qt5::Test ${ARG_LIBS})
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests/support)
  quorvane_pch(${name})
  set(tests)
  if(ARG_PARTS)
    foreach(part IN LISTS ARG_PARTS)
      string(REPLACE ":" ";" fields "${part}")
      list(GET fields 0 label)
      list(GET fields 1 functions)
      string(REPLACE "," ";" functions "${functions}")
      add_test(NAME ${name}_${label} COMMAND ${name} ${functions})
      list(APPEND tests ${name}_${label})
    endforeach()
  else()
    add_test(NAME ${name} COMMAND ${name})
    set(tests ${name})
  endif()
  set_tests_properties(${tests} PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;QUORVANE_TEST_OUTPUT=${CMAKE_BINARY_DIR}/test-output"
    TIMEOUT 300)
endfunction()

# quorvane_add_bench(name SOURCES ... LIBS ...): one Google Benchmark program.
function(quorvane_add_bench name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE benchmark::benchmark ${ARG_LIBS})
  quorvane_pch(${name})
  # The smoke run: each benchmark once on its smallest case (ctest -L bench-smoke).
  add_test(NAME smoke_${name}
    COMMAND ${CMAKE_COMMAND} -DBENCH=$<TARGET_FILE:${name}> -P ${PROJECT_SOURCE_DIR}/cmake/BenchSmoke.cmake)
  set_tests_properties(smoke_${name} PROPERTIES LABELS bench-smoke TIMEOUT 300
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;QUORVANE_TEST_OUTPUT=${CMAKE_BINARY_DIR}/test-output")
endfunction()
