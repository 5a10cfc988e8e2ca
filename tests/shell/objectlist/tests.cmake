# Every row action of the object list on objects whose names read alike.
qx_add_test(tst_objectlisttwins LABEL db gui SOURCES tst_objectlisttwins.cpp LIBS qx_editors qx_sqltools)
