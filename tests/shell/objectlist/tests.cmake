# Every row action of the object list on objects whose names read alike.
qx_add_test(tst_objectlisttwins LABEL db gui SOURCES tst_objectlisttwins.cpp LIBS qx_editors qx_sqltools)
# Functions in the object list: argument types shown, overload order, work-space titles.
qx_add_test(tst_objectlistfunctions LABEL db gui SOURCES tst_objectlistfunctions.cpp LIBS qx_shell)
