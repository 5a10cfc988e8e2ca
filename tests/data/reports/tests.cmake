qx_add_test(tst_xlsdef LABEL gui SOURCES tst_xlsdef.cpp LIBS qx_data)
