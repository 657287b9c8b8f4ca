# Precompiled headers. The Qt and standard headers are a large part of every
# compile; they are parsed once for each set of Qt modules a target sees and
# the result is shared (REUSE_FROM) by every library, test and benchmark that
# sees the same set. A compiler takes a shared header only when the macros it
# was made with are defined the same way, and the QT_<MODULE>_LIB macros are
# what differs between the sets.
# Off by default under a compiler launcher: ccache does not cache a compile
# that reads a precompiled header unless it is told to be sloppy about it.
if(CMAKE_CXX_COMPILER_LAUNCHER)
  set(quorvane_pch_default OFF)
else()
  set(quorvane_pch_default ON)
endif()
option(QUORVANE_PCH "Precompile the Qt and standard headers" ${quorvane_pch_default})

# The headers each Qt module adds, the ones the sources include most. Each
# compile loads the whole precompiled header, so it holds no more than that;
# the test programs include all of Qt Core with <QtTest> anyway.
set(QUORVANE_PCH_HEADERS_std
  <algorithm> <cmath> <functional> <limits> <map> <memory> <optional> <utility> <vector>)
set(QUORVANE_PCH_HEADERS_Core
  <QtCore/QAbstractItemModel> <QtCore/QAbstractTableModel>
  <QtCore/QBuffer> <QtCore/QByteArray> <QtCore/QCoreApplication> <QtCore/QDate>
  <QtCore/QDateTime> <QtCore/QDebug> <QtCore/QDir> <QtCore/QElapsedTimer> <QtCore/QEvent>
  <QtCore/QEventLoop> <QtCore/QFile> <QtCore/QHash> <QtCore/QIODevice>
  <QtCore/QItemSelectionModel> <QtCore/QList> <QtCore/QLocale> <QtCore/QMap>
  <QtCore/QMimeData> <QtCore/QObject> <QtCore/QPair> <QtCore/QPoint> <QtCore/QPointer>
  <QtCore/QProcess> <QtCore/QRandomGenerator> <QtCore/QRectF> <QtCore/QRegularExpression>
  <QtCore/QSet> <QtCore/QSettings> <QtCore/QSignalBlocker> <QtCore/QSortFilterProxyModel>
  <QtCore/QStandardPaths> <QtCore/QString> <QtCore/QStringList> <QtCore/QStringView>
  <QtCore/QTemporaryDir> <QtCore/QTimeZone> <QtCore/QTimer> <QtCore/QUrl>
  <QtCore/QUrlQuery> <QtCore/QVarLengthArray> <QtCore/QVariant> <QtCore/QVector>
  <QtCore/QXmlStreamAttributes> <QtCore/QXmlStreamReader> <QtCore/QtGlobal>
  <QtCore/QtMath>)
set(QUORVANE_PCH_HEADERS_Gui
  <QtGui/QCloseEvent> <QtGui/QColor> <QtGui/QCursor> <QtGui/QDrag> <QtGui/QDragEnterEvent>
  <QtGui/QDropEvent> <QtGui/QFont> <QtGui/QGuiApplication> <QtGui/QIcon> <QtGui/QImage>
  <QtGui/QKeyEvent> <QtGui/QMouseEvent> <QtGui/QPainter> <QtGui/QPixmap>)
set(QUORVANE_PCH_HEADERS_Widgets
  <QtWidgets/QAbstractItemView> <QtWidgets/QAction> <QtWidgets/QApplication>
  <QtWidgets/QCheckBox> <QtWidgets/QComboBox> <QtWidgets/QDateTimeEdit> <QtWidgets/QDialog>
  <QtWidgets/QDialogButtonBox> <QtWidgets/QDoubleSpinBox> <QtWidgets/QFrame>
  <QtWidgets/QGridLayout> <QtWidgets/QHBoxLayout> <QtWidgets/QHeaderView>
  <QtWidgets/QInputDialog> <QtWidgets/QLabel> <QtWidgets/QLineEdit> <QtWidgets/QListView>
  <QtWidgets/QListWidget> <QtWidgets/QMenu> <QtWidgets/QMessageBox> <QtWidgets/QProgressDialog>
  <QtWidgets/QPushButton> <QtWidgets/QScrollArea> <QtWidgets/QScrollBar> <QtWidgets/QSlider>
  <QtWidgets/QSpinBox> <QtWidgets/QStackedWidget> <QtWidgets/QStatusBar> <QtWidgets/QTableView>
  <QtWidgets/QTextEdit> <QtWidgets/QToolButton> <QtWidgets/QTreeWidget>
  <QtWidgets/QTreeWidgetItemIterator> <QtWidgets/QVBoxLayout> <QtWidgets/QWidget>)
set(QUORVANE_PCH_HEADERS_Network
  <QtNetwork/QNetworkAccessManager> <QtNetwork/QNetworkReply> <QtNetwork/QNetworkRequest>
  <QtNetwork/QSslCertificate> <QtNetwork/QSslError>)
set(QUORVANE_PCH_HEADERS_Test <QtTest/QtTest> <QtTest/QAbstractItemModelTester>)

# quorvane_pch(target): give the target the shared precompiled header of its
# set of Qt modules (done for all at once by quorvane_precompile_headers).
function(quorvane_pch target)
  set_property(GLOBAL APPEND PROPERTY QUORVANE_PCH_TARGETS ${target})
endfunction()

# The Qt modules whose macros a target is compiled with: its own links and,
# through them, every interface link (a $<LINK_ONLY:...> brings no macros).
function(quorvane_qt_modules target out)
  set(seen)
  set(queue ${target})
  set(modules)
  while(queue)
    list(POP_FRONT queue name)
    if(name IN_LIST seen OR NOT TARGET ${name})
      continue()
    endif()
    list(APPEND seen ${name})
    foreach(module Core Gui Widgets Network Test)
      if(name STREQUAL "Qt5::${module}")
        list(APPEND modules ${module})
      endif()
    endforeach()
    set(links)
    if(name STREQUAL target)
      get_target_property(own ${name} LINK_LIBRARIES)
      if(own)
        list(APPEND links ${own})
      endif()
    endif()
    get_target_property(interface ${name} INTERFACE_LINK_LIBRARIES)
    if(interface)
      list(APPEND links ${interface})
    endif()
    foreach(link IN LISTS links)
      if(NOT link MATCHES "^\\$<")
        list(APPEND queue ${link})
      endif()
    endforeach()
  endwhile()
  set(${out} ${modules} PARENT_SCOPE)
endfunction()

# Called once, after every target exists.
function(quorvane_precompile_headers)
  if(NOT QUORVANE_PCH)
    return()
  endif()
  get_property(targets GLOBAL PROPERTY QUORVANE_PCH_TARGETS)
  foreach(target IN LISTS targets)
    quorvane_qt_modules(${target} modules)
    if(NOT modules)
      continue()
    endif()
    set(key)
    set(headers ${QUORVANE_PCH_HEADERS_std})
    set(links)
    # A fixed order, so that each set has one name.
    foreach(module Core Gui Widgets Network Test)
      if(module IN_LIST modules)
        string(APPEND key _${module})
        list(APPEND headers ${QUORVANE_PCH_HEADERS_${module}})
        list(APPEND links Qt5::${module})
      endif()
    endforeach()
    set(pch quorvane_pch${key})
    if(NOT TARGET ${pch})
      add_library(${pch} OBJECT ${PROJECT_SOURCE_DIR}/cmake/pch.cpp)
      target_link_libraries(${pch} PRIVATE ${links})
      set_target_properties(${pch} PROPERTIES AUTOMOC OFF AUTOUIC OFF AUTORCC OFF)
      target_precompile_headers(${pch} PRIVATE ${headers})
    endif()
    target_precompile_headers(${target} REUSE_FROM ${pch})
    # Every source includes its own moc output, which leaves the target's
    # moc compilation file empty: loading the header would cost more than it.
    get_target_property(binary_dir ${target} BINARY_DIR)
    set_source_files_properties(${binary_dir}/${target}_autogen/mocs_compilation.cpp
      TARGET_DIRECTORY ${target} PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
  endforeach()
endfunction()
