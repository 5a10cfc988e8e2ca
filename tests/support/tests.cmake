# The test support's own checks: the clicks every window test makes.
qx_add_test(tst_qxclick LABEL gui SOURCES tst_qxclick.cpp)
