quorvane_add_test(test_cataloguepages_pattern SOURCES test_cataloguepages_pattern.cpp
  LIBS quorvane_settingspages quorvane_store)
foreach(page categories devicetypes setups users)
  quorvane_add_test(test_cataloguepages_${page} SOURCES test_cataloguepages_${page}.cpp cataloguefixture.h
    LIBS quorvane_store quorvane_settingspages quorvane_fakeservice quorvane_icons)
  target_include_directories(test_cataloguepages_${page} PRIVATE ${CMAKE_SOURCE_DIR}/tests/store
    ${CMAKE_BINARY_DIR}/src/settingspages/quorvane_settingspages_autogen/include)
endforeach()
