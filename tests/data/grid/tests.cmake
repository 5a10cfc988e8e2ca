qx_add_test(tst_gridmodel LABEL db SOURCES tst_gridmodel.cpp LIBS qx_data)
qx_add_test(tst_dbgrid LABEL gui SOURCES tst_dbgrid.cpp LIBS qx_data)
