qx_add_test(tst_keyring LABEL unit SOURCES tst_keyring.cpp LIBS qx_core)
