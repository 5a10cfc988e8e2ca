qx_add_test(tst_workspacestrip LABEL db SOURCES tst_workspacestrip.cpp LIBS qx_shell)
