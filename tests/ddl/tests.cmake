qx_add_test(tst_ddlscript LABEL unit SOURCES tst_ddlscript.cpp LIBS qx_ddl)
qx_add_test(tst_ddlcatalog LABEL db SOURCES tst_ddlcatalog.cpp LIBS qx_ddl)
qx_add_test(tst_ddlobjects LABEL unit SOURCES tst_ddlobjects.cpp LIBS qx_ddl)
