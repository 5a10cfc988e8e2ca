qx_add_test(tst_print LABEL gui SOURCES tst_print.cpp LIBS qx_data)
