qx_add_test(tst_logon LABEL unit SOURCES tst_logon.cpp LIBS qx_shell)
