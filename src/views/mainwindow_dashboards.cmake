# Dashboards: tile loading, live mode and drawing, creation, removal,
# renaming and saving, tile editing and items dropped on tiles.
list(APPEND quorvane_mainwindow_sources
  ${CMAKE_CURRENT_LIST_DIR}/mainwindow_dashboards.cpp
  ${CMAKE_CURRENT_LIST_DIR}/mainwindow_tiles.cpp
  ${CMAKE_CURRENT_LIST_DIR}/mainwindow_dashboardremovals.cpp
  ${CMAKE_CURRENT_LIST_DIR}/mainwindow_dashboardsstate.h)
list(APPEND quorvane_mainwindow_area_libs quorvane_views)
