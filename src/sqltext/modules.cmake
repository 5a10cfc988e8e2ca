# What each module of the SQL text library may include (the check: cmake/modulecheck.cmake).
qx_module(sqltext)
