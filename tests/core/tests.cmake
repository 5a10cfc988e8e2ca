qx_add_test(tst_settings LABEL unit SOURCES tst_settings.cpp LIBS qx_core)
