quorvane_add_bench(bench_navbar
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/bench_navbar.cpp
  LIBS quorvane_foundation_widgets quorvane_icons)
