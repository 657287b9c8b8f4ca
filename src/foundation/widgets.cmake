# Widgets shared by several windows: the navigation bar, the span slider, the
# colour swatch, the validity range bar and the fit of a table to its
# contents.
set(_w ${CMAKE_CURRENT_LIST_DIR})
quorvane_add_library(quorvane_foundation_widgets
  SOURCES
    ${_w}/navbarlabel.cpp ${_w}/navbarlabel.h
    ${_w}/navbarlayout.cpp ${_w}/navbarlayout.h
    ${_w}/navbaritem.cpp ${_w}/navbaritem.h
    ${_w}/navbargroup.cpp ${_w}/navbargroup.h
    ${_w}/navbar.cpp ${_w}/navbar.h
    ${_w}/spanslider.cpp ${_w}/spanslider.h
    ${_w}/colorselector.cpp ${_w}/colorselector.h
    ${_w}/datetimerangewidget.cpp ${_w}/datetimerangewidget.h
    ${_w}/prompt.cpp ${_w}/prompt.h
    ${_w}/leavewait.cpp ${_w}/leavewait.h
    ${_w}/numberfield.cpp ${_w}/numberfield.h
    ${_w}/tablefit.cpp ${_w}/tablefit.h
    ${_w}/slicedread.cpp ${_w}/slicedread.h
  LIBS quorvane_foundation Qt5::Widgets)
unset(_w)
