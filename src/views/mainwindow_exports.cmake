# Export downloads and export files of the main window.
list(APPEND quorvane_mainwindow_sources
  ${CMAKE_CURRENT_LIST_DIR}/mainwindow_downloads.cpp
  ${CMAKE_CURRENT_LIST_DIR}/mainwindow_exportfiles.cpp
  ${CMAKE_CURRENT_LIST_DIR}/mainwindow_exportsstate.h)
list(APPEND quorvane_mainwindow_area_libs quorvane_views)
