# Service pages of the settings window: notifications, Particle devices,
# data mappings and integrations.
list(APPEND settingspages_sources
  ${CMAKE_CURRENT_LIST_DIR}/settingsdialog_integrations.cpp
  ${CMAKE_CURRENT_LIST_DIR}/settingsdialog_notifications.cpp
  ${CMAKE_CURRENT_LIST_DIR}/settingsdialog_notificationsources.cpp
  ${CMAKE_CURRENT_LIST_DIR}/settingsdialog_integrationaccounts.cpp
  ${CMAKE_CURRENT_LIST_DIR}/settingsdialog_particle.cpp
  ${CMAKE_CURRENT_LIST_DIR}/settingsdialog_datamapping.cpp
  ${CMAKE_CURRENT_LIST_DIR}/datamappingelementsdialog.cpp ${CMAKE_CURRENT_LIST_DIR}/datamappingelementsdialog.h
  ${CMAKE_CURRENT_LIST_DIR}/datamappingelementscomboboxdelegate.cpp
  ${CMAKE_CURRENT_LIST_DIR}/datamappingelementscomboboxdelegate.h
  ${CMAKE_SOURCE_DIR}/forms/datamappingelementsdialog.ui
)
