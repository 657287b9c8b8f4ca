# Network access shared by every class that talks to the service.
quorvane_add_library(quorvane_network
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/inflatingdevice.cpp ${CMAKE_CURRENT_LIST_DIR}/inflatingdevice.h
    ${CMAKE_CURRENT_LIST_DIR}/networkaccess.cpp ${CMAKE_CURRENT_LIST_DIR}/networkaccess.h
    ${CMAKE_CURRENT_LIST_DIR}/replybody.cpp ${CMAKE_CURRENT_LIST_DIR}/replybody.h
    ${CMAKE_CURRENT_LIST_DIR}/servicecall.cpp ${CMAKE_CURRENT_LIST_DIR}/servicecall.h
  LIBS quorvane_foundation Qt5::Network ZLIB::ZLIB)
