qx_add_test(tst_objectops LABEL db SOURCES tst_objectops.cpp LIBS qx_editors)
