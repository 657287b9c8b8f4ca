list(APPEND quorvane_mainwindow_sources
  ${CMAKE_CURRENT_LIST_DIR}/mainwindow_navigationtree.cpp
  ${CMAKE_CURRENT_LIST_DIR}/mainwindow_navigationgroups.cpp
  ${CMAKE_CURRENT_LIST_DIR}/mainwindow_navigationlookups.cpp
  ${CMAKE_CURRENT_LIST_DIR}/mainwindow_navigationhandlers.cpp
)
list(APPEND quorvane_mainwindow_area_libs quorvane_navigation)
