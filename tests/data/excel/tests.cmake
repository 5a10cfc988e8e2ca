qx_add_test(tst_xlsresult LABEL db SOURCES tst_xlsresult.cpp LIBS qx_data)
qx_add_test(tst_xlsreport LABEL db SOURCES tst_xlsreport.cpp LIBS qx_editors)
