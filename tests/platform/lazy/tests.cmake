qx_add_test(tst_lazylib LABEL unit SOURCES tst_lazylib.cpp LIBS qx_pg qx_xlsx)
# The start-up case runs the program itself.
add_dependencies(tst_lazylib quillon)
set_property(TEST tst_lazylib APPEND PROPERTY ENVIRONMENT "QX_PROGRAM=$<TARGET_FILE:quillon>")
