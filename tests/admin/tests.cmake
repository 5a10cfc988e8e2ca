# Administration windows: roles, tablespaces, monitors, server information, statistics.
qx_add_test(tst_roleddl LABEL unit SOURCES tst_roleddl.cpp LIBS qx_ddl)
qx_add_test(tst_roles LABEL db SOURCES tst_roles.cpp LIBS qx_admin)
qx_add_test(tst_tablespace LABEL db SOURCES tst_tablespace.cpp LIBS qx_admin)
