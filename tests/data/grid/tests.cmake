qx_add_test(tst_gridmodel LABEL db SOURCES tst_gridmodel.cpp LIBS qx_data)
