qx_add_test(tst_logon LABEL unit SOURCES tst_logon.cpp LIBS qx_shell)
qx_add_test(tst_logondialog LABEL gui SOURCES tst_logondialog.cpp LIBS qx_shell)
qx_add_test(tst_logonstore LABEL gui SOURCES tst_logonstore.cpp LIBS qx_shell)
qx_add_test(tst_mainlayout LABEL gui SOURCES tst_mainlayout.cpp LIBS qx_shell)
