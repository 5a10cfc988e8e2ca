qx_add_test(tst_usercmd LABEL gui SOURCES tst_usercmd.cpp LIBS qx_shell)
qx_add_test(tst_usercmd_db LABEL db SOURCES tst_usercmd_db.cpp LIBS qx_shell)
