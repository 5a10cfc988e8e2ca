qx_add_test(tst_defwindow LABEL db SOURCES tst_defwindow.cpp LIBS qx_editors)
qx_add_test(tst_objwindows LABEL db SOURCES tst_objwindows.cpp LIBS qx_editors)
qx_add_test(tst_matrixgrid LABEL unit SOURCES tst_matrixgrid.cpp LIBS qx_editors)
qx_add_test(tst_grantmatrix LABEL db SOURCES tst_grantmatrix.cpp LIBS qx_editors)
