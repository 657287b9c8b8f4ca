# Widgets shared by several windows: the navigation bar, the span slider, the
# colour swatch and the validity range bar.
quorvane_add_library(quorvane_foundation_widgets
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/navbarlabel.cpp ${CMAKE_CURRENT_LIST_DIR}/navbarlabel.h
    ${CMAKE_CURRENT_LIST_DIR}/navbarlayout.cpp ${CMAKE_CURRENT_LIST_DIR}/navbarlayout.h
    ${CMAKE_CURRENT_LIST_DIR}/navbaritem.cpp ${CMAKE_CURRENT_LIST_DIR}/navbaritem.h
    ${CMAKE_CURRENT_LIST_DIR}/navbargroup.cpp ${CMAKE_CURRENT_LIST_DIR}/navbargroup.h
    ${CMAKE_CURRENT_LIST_DIR}/navbar.cpp ${CMAKE_CURRENT_LIST_DIR}/navbar.h
  LIBS quorvane_foundation Qt5::Widgets)
