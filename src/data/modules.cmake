# What each module of the data grids and reports may include (the check: cmake/modulecheck.cmake).
qx_module(data USES core platform)
qx_module(data/excel USES core data/grid data/reports ddl platform shell/controls shell/main
  shell/objectlist shell/usercmd)
qx_module(data/fieldlist USES core ddl platform shell/objectlist)
qx_module(data/frame USES core data/excel data/grid ddl platform shell/controls shell/forms shell/main
  shell/objectlist)
qx_module(data/grid USES core ddl platform shell/edit)
qx_module(data/nametable USES core data/frame ddl platform shell/forms shell/main shell/objectlist
  shell/objectops)
qx_module(data/reports USES core platform shell/controls shell/edit shell/forms shell/main
  shell/usercmd)
