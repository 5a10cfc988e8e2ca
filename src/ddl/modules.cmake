# What each module of the definition library may include (the check: cmake/modulecheck.cmake).
qx_module(ddl USES platform/base platform/pg sqltext)
