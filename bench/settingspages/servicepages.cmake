quorvane_add_bench(bench_servicepages SOURCES bench_servicepages.cpp
  LIBS quorvane_store quorvane_settingspages quorvane_icons Qt5::Widgets)
