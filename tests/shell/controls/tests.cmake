qx_add_test(tst_comctrls LABEL gui SOURCES tst_comctrls.cpp LIBS qx_shell)
qx_add_test(tst_chklst LABEL gui SOURCES tst_chklst.cpp LIBS qx_shell)
qx_add_test(tst_grid LABEL gui SOURCES tst_grid.cpp LIBS qx_shell)
