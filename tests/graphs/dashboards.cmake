# Tests of the dashboards library.
quorvane_add_test(test_dashboarditemgraphcurve
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_dashboarditemgraphcurve.cpp
  LIBS quorvane_dashboards)
