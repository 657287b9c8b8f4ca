# Tests of the service pages of the settings window.
quorvane_add_test(test_servicepages_integrations SOURCES test_servicepages_integrations.cpp servicepagesfixture.h
  LIBS quorvane_settingspages quorvane_store quorvane_fakeservice quorvane_icons)
quorvane_add_test(test_servicepages_notifications SOURCES test_servicepages_notifications.cpp servicepagesfixture.h
  LIBS quorvane_settingspages quorvane_store quorvane_fakeservice quorvane_icons)
foreach(page particle datamapping)
  quorvane_add_test(test_servicepages_${page} SOURCES test_servicepages_${page}.cpp devicepagesfixture.h servicepagesfixture.h
    LIBS quorvane_settingspages quorvane_store quorvane_fakeservice quorvane_icons quorvane_store_icons)
endforeach()
