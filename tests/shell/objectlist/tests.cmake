# Every row action of the object list on objects whose names read alike.
qx_add_test(tst_objectlisttwins LABEL db gui SOURCES tst_objectlisttwins.cpp LIBS qx_editors qx_sqltools)
# Functions in the object list: argument types shown, overload order, work-space titles.
qx_add_test(tst_objectlistfunctions LABEL db gui SOURCES tst_objectlistfunctions.cpp LIBS qx_shell)
# Where the keys are when the object list is the active window again: after
# the log-on, after a window opened from it closed, after Ctrl+Tab and the
# Window menu.
qx_add_test(tst_objectlistfocus LABEL db gui SOURCES tst_objectlistfocus.cpp LIBS qx_editors)
