# Administration windows: roles, tablespaces, monitors, server information, statistics.
qx_add_test(tst_monitor LABEL gui SOURCES monitor/tst_monitor.cpp LIBS qx_admin)
qx_add_test(tst_dbinfo LABEL gui SOURCES dbinfo/tst_dbinfo.cpp LIBS qx_admin)
qx_add_test(tst_analyze LABEL gui SOURCES analyze/tst_analyze.cpp LIBS qx_admin)
qx_add_test(tst_statlog LABEL unit SOURCES stats/tst_statlog.cpp LIBS qx_admin)
qx_add_test(tst_perform LABEL gui SOURCES stats/tst_perform.cpp LIBS qx_admin)
