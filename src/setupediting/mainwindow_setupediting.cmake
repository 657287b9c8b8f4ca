# The main window runs the setup configuration dialog.
list(APPEND quorvane_mainwindow_area_libs quorvane_setupediting)
