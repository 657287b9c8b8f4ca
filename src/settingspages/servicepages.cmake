# Service pages of the settings window: notifications, Particle devices,
# data mappings and integrations.
list(APPEND settingspages_sources
  ${CMAKE_CURRENT_LIST_DIR}/settingsdialog_integrations.cpp
  ${CMAKE_CURRENT_LIST_DIR}/settingsdialog_notifications.cpp
  ${CMAKE_CURRENT_LIST_DIR}/settingsdialog_notificationsources.cpp
  ${CMAKE_CURRENT_LIST_DIR}/settingsdialog_integrationaccounts.cpp
)
