qx_add_test(tst_settings LABEL unit SOURCES tst_settings.cpp LIBS qx_core)
qx_add_test(tst_keyring LABEL unit SOURCES tst_keyring.cpp LIBS qx_core)
qx_add_test(tst_sqlparse LABEL unit SOURCES tst_sqlparse.cpp LIBS qx_core)
qx_add_test(tst_sqlformat LABEL unit SOURCES tst_sqlformat.cpp LIBS qx_core)
