# The gateway and node page of the main window.
list(APPEND quorvane_mainwindow_sources
  ${CMAKE_CURRENT_LIST_DIR}/mainwindow_sensornetwork.cpp
  ${CMAKE_CURRENT_LIST_DIR}/mainwindow_sensornetworkstate.h)
list(APPEND quorvane_mainwindow_area_libs quorvane_sensornetwork_dialogs)
