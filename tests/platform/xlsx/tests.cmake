qx_add_test(tst_xlsx LABEL unit SOURCES tst_xlsx.cpp LIBS qx_xlsx)
