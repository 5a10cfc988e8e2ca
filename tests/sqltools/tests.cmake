qx_add_test(tst_sqllog LABEL gui SOURCES sqllog/tst_sqllog.cpp LIBS qx_sqltools)
qx_add_test(tst_explan LABEL db SOURCES explan/tst_explan.cpp LIBS qx_sqltools)
qx_add_test(tst_sqlblock LABEL unit SOURCES sqlblock/tst_sqlblock.cpp LIBS qx_sqltools)
qx_add_test(tst_execscript LABEL gui SOURCES execscript/tst_execscript.cpp LIBS qx_sqltools)
