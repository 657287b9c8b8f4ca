quorvane_add_test(test_cataloguepages_pattern SOURCES test_cataloguepages_pattern.cpp
  LIBS quorvane_settingspages quorvane_store)
foreach(page categories devicetypes setups users)
  quorvane_add_test(test_cataloguepages_${page} SOURCES test_cataloguepages_${page}.cpp cataloguefixture.h
    LIBS quorvane_store quorvane_settingspages quorvane_fakeservice quorvane_icons)
  target_include_directories(test_cataloguepages_${page} PRIVATE ${CMAKE_SOURCE_DIR}/tests/store
    ${CMAKE_BINARY_DIR}/src/settingspages/quorvane_settingspages_autogen/include)
endforeach()
# The list order under locales that collate letters apart from their codes.
foreach(collation de_DE sv_SE)
  add_test(NAME test_cataloguepages_pattern_${collation}
    COMMAND test_cataloguepages_pattern addedItemsSortedAsTheList rebuildsOfOneListSortedAsTheList
    longListSortedAwayFromTheWindow matches)
  set_tests_properties(test_cataloguepages_pattern_${collation} PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LC_ALL=${collation}.UTF-8;QUORVANE_TEST_COLLATION=${collation}"
    TIMEOUT 300)
endforeach()
