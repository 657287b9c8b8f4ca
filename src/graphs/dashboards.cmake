# Dashboards: tiles, graph tiles and their curve descriptions, rows,
# dashboards and the graph settings dialog.
quorvane_add_library(quorvane_dashboards
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/dashboarditemgraphcurve.cpp ${CMAKE_CURRENT_LIST_DIR}/dashboarditemgraphcurve.h
    ${CMAKE_CURRENT_LIST_DIR}/dashboarditem.cpp ${CMAKE_CURRENT_LIST_DIR}/dashboarditem.h
  LIBS quorvane_foundation Qt5::Widgets)
