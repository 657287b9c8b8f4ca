# Catalogue and people pages of the settings window, and the shared page pattern.
list(APPEND settingspages_sources
  ${CMAKE_CURRENT_LIST_DIR}/settingspage.cpp ${CMAKE_CURRENT_LIST_DIR}/settingspage.h
)
