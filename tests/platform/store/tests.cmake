qx_add_test(tst_store LABEL unit SOURCES tst_store.cpp LIBS qx_store)
