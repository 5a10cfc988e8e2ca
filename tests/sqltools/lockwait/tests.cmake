qx_add_test(tst_lockwait LABEL db SOURCES tst_lockwait.cpp LIBS qx_sqltools)
