qx_add_test(tst_ddlscript LABEL unit SOURCES tst_ddlscript.cpp LIBS qx_ddl)
qx_add_test(tst_ddlcatalog LABEL db SOURCES tst_ddlcatalog.cpp LIBS qx_ddl)
qx_add_test(tst_keyedddl LABEL unit SOURCES tst_keyedddl.cpp LIBS qx_ddl)
qx_add_test(tst_keyedcatalog LABEL db SOURCES tst_keyedcatalog.cpp LIBS qx_ddl)
