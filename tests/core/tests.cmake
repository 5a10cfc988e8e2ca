qx_add_test(tst_sqlparse LABEL unit SOURCES tst_sqlparse.cpp LIBS qx_core)
