# Dashboards: tiles, graph tiles and their curve descriptions, rows,
# dashboards and the graph settings dialog.
set(_dashboards_dir ${CMAKE_CURRENT_LIST_DIR})
quorvane_add_library(quorvane_dashboards
  SOURCES
    ${_dashboards_dir}/dashboarditemgraphcurve.cpp ${_dashboards_dir}/dashboarditemgraphcurve.h
    ${_dashboards_dir}/dashboarditem.cpp ${_dashboards_dir}/dashboarditem.h
    ${_dashboards_dir}/dashboarditemgraph.cpp ${_dashboards_dir}/dashboarditemgraph.h
    ${_dashboards_dir}/dashboarditems.cpp ${_dashboards_dir}/dashboarditems.h
    ${_dashboards_dir}/dashboardrow.cpp ${_dashboards_dir}/dashboardrow.h
    ${_dashboards_dir}/dashboard.cpp ${_dashboards_dir}/dashboard.h
    ${_dashboards_dir}/dashboards.cpp ${_dashboards_dir}/dashboards.h
    ${_dashboards_dir}/dashboardstore.cpp ${_dashboards_dir}/dashboardstore.h
    ${_dashboards_dir}/dashboarditemgraphsettingsdialog.cpp ${_dashboards_dir}/dashboarditemgraphsettingsdialog.h
  LIBS quorvane_graphs quorvane_foundation_widgets quorvane_foundation Qt5::Widgets)
# The dialog derives from its form class, so users of the header need the
# generated form header too.
target_include_directories(quorvane_dashboards PUBLIC
  ${CMAKE_CURRENT_BINARY_DIR}/quorvane_dashboards_autogen/include)
