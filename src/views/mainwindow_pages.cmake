# Main window: the item pages (loading, live mode, graph tools, device page).
list(APPEND quorvane_mainwindow_sources
  ${CMAKE_CURRENT_LIST_DIR}/mainwindow_loading.cpp
  ${CMAKE_CURRENT_LIST_DIR}/mainwindow_itempages.cpp
  ${CMAKE_CURRENT_LIST_DIR}/mainwindow_itempagesstate.h)
list(APPEND quorvane_mainwindow_area_libs quorvane_views quorvane_sensornetwork)
