# The SQL text, data access and DDL libraries without the user interface.
qx_add_core_test(tst_corelayers SOURCES tst_corelayers.cpp LIBS qx_sqltext qx_pg qx_ddl)
qx_add_core_test(tst_sqlrename SOURCES tst_sqlrename.cpp LIBS qx_sqltext)
qx_add_core_test(tst_sqlcodeat SOURCES tst_sqlcodeat.cpp LIBS qx_sqltext)
