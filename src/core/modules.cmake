# What each module of the core may include (the check: cmake/modulecheck.cmake).
qx_module(core USES core/editor core/options core/sql core/ui sqltext)
qx_module(core/editor USES core/options core/sql core/ui ddl platform/base platform/pg platform/text
  platform/ui sqltext)
qx_module(core/options USES platform/base platform/store platform/text platform/ui sqltext)
qx_module(core/sql USES core/options ddl platform/base platform/pg platform/store platform/text
  platform/ui sqltext)
qx_module(core/ui USES core/options core/sql platform/base platform/pg platform/ui)
