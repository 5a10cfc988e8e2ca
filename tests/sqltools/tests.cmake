qx_add_test(tst_sqlblocks LABEL unit SOURCES sqlwindow/tst_sqlblocks.cpp LIBS qx_sqltools)
qx_add_test(tst_sqlwindow LABEL gui SOURCES sqlwindow/tst_sqlwindow.cpp LIBS qx_sqltools)
