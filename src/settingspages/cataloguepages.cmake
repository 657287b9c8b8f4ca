# Catalogue and people pages of the settings window, and the shared page pattern.
list(APPEND settingspages_sources
  ${CMAKE_CURRENT_LIST_DIR}/settingspage.cpp ${CMAKE_CURRENT_LIST_DIR}/settingspage.h
  ${CMAKE_CURRENT_LIST_DIR}/settingsdialog_users.cpp
  ${CMAKE_CURRENT_LIST_DIR}/settingsdialog_permissions.cpp
  ${CMAKE_CURRENT_LIST_DIR}/settingsdialog_devicecategories.cpp
  ${CMAKE_CURRENT_LIST_DIR}/settingsdialog_devicetypes.cpp
  ${CMAKE_CURRENT_LIST_DIR}/settingsdialog_planttypes.cpp
  ${CMAKE_CURRENT_LIST_DIR}/settingsdialog_setups.cpp
  ${CMAKE_CURRENT_LIST_DIR}/inputdatetimedialog.cpp ${CMAKE_CURRENT_LIST_DIR}/inputdatetimedialog.h
  ${CMAKE_SOURCE_DIR}/forms/inputdatetimedialog.ui
)
