# Tests of the dashboards library.
quorvane_add_test(test_dashboarditemgraphcurve
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_dashboarditemgraphcurve.cpp
  LIBS quorvane_dashboards)
quorvane_add_test(test_dashboarditemgraph
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_dashboarditemgraph.cpp
  LIBS quorvane_dashboards quorvane_icons)
quorvane_add_test(test_dashboard
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_dashboard.cpp
  LIBS quorvane_dashboards quorvane_icons)
quorvane_add_test(test_dashboarditemgraphsettingsdialog
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_dashboarditemgraphsettingsdialog.cpp
  LIBS quorvane_dashboards quorvane_icons)
quorvane_add_test(test_dashboarditem
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_dashboarditem.cpp
  LIBS quorvane_dashboards quorvane_icons)
