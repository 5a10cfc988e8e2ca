# Administration windows: roles, tablespaces, monitors, server information, statistics.
qx_add_test(tst_monitor LABEL gui SOURCES monitor/tst_monitor.cpp LIBS qx_admin)
qx_add_test(tst_dbinfo LABEL gui SOURCES dbinfo/tst_dbinfo.cpp LIBS qx_admin)
qx_add_test(tst_analyze LABEL gui SOURCES analyze/tst_analyze.cpp LIBS qx_admin)
qx_add_test(tst_statlog LABEL unit SOURCES stats/tst_statlog.cpp LIBS qx_admin)
qx_add_test(tst_perform LABEL gui SOURCES stats/tst_perform.cpp LIBS qx_admin)
qx_add_test(tst_roleddl LABEL unit SOURCES tst_roleddl.cpp LIBS qx_ddl)
qx_add_test(tst_roles LABEL db SOURCES tst_roles.cpp LIBS qx_admin)
qx_add_test(tst_tablespace LABEL db SOURCES tst_tablespace.cpp LIBS qx_admin)
