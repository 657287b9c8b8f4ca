# The main window's analytics pages and the click upload.
list(APPEND quorvane_mainwindow_sources
  ${CMAKE_CURRENT_LIST_DIR}/mainwindow_analytics.cpp
  ${CMAKE_CURRENT_LIST_DIR}/mainwindow_analyticspages.cpp
  ${CMAKE_CURRENT_LIST_DIR}/mainwindow_analyticsstate.h)
list(APPEND quorvane_mainwindow_area_libs quorvane_analytics)
