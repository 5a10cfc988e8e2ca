qx_add_test(tst_workspacestrip LABEL db gui SOURCES tst_workspacestrip.cpp LIBS qx_shell)
