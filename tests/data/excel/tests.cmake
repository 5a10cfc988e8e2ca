qx_add_test(tst_xlsresult LABEL db SOURCES tst_xlsresult.cpp LIBS qx_data)
