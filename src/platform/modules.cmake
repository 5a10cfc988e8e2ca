# What each module of the platform layers may include (the check: cmake/modulecheck.cmake).
qx_module(platform/base)
qx_module(platform/lazy)
qx_module(platform/pg USES platform/base platform/lazy sqltext)
qx_module(platform/print USES platform/base)
qx_module(platform/store USES platform/text)
qx_module(platform/text USES platform/base)
qx_module(platform/ui USES platform/base platform/pg)
qx_module(platform/xlsx USES platform/base)
