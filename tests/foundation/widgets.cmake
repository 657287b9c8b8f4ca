quorvane_add_test(test_navbaritems
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_navbaritems.cpp ${CMAKE_CURRENT_LIST_DIR}/widgettestsupport.h
  LIBS quorvane_foundation_widgets quorvane_icons)
quorvane_add_test(test_navbar
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_navbar.cpp ${CMAKE_CURRENT_LIST_DIR}/widgettestsupport.h
  LIBS quorvane_foundation_widgets quorvane_icons)
quorvane_add_test(test_spanslider
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_spanslider.cpp ${CMAKE_CURRENT_LIST_DIR}/widgettestsupport.h
  LIBS quorvane_foundation_widgets)
quorvane_add_test(test_smallwidgets
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_smallwidgets.cpp ${CMAKE_CURRENT_LIST_DIR}/widgettestsupport.h
  LIBS quorvane_foundation_widgets)
