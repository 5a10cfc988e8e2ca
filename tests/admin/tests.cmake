# Administration windows: roles, tablespaces, monitors, server information, statistics.
qx_add_test(tst_monitor LABEL gui SOURCES monitor/tst_monitor.cpp LIBS qx_admin)
