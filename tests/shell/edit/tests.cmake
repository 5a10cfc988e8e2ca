qx_add_test(tst_mainedit LABEL gui SOURCES tst_mainedit.cpp LIBS qx_data)
