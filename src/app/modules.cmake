# What each module of the program and its wiring may include (the check: cmake/modulecheck.cmake).
qx_module(app USES admin/analyze admin/dbinfo admin/monitor admin/roles admin/stats admin/tablespace
  app/wiring core data data/excel data/grid data/nametable data/reports datatools datatools/compare
  datatools/datagen editors editors/ddlrun editors/table platform shell/controls shell/forms
  shell/help shell/logon shell/main shell/objectops sqltools/adviser sqltools/comment
  sqltools/execscript sqltools/field sqltools/procexec sqltools/source sqltools/sqlcatch
  sqltools/sqlwindow)
qx_module(app/wiring USES admin/roles datatools/backup editors/view platform/base sqltools/adviser
  sqltools/explan sqltools/sqlcatch sqltools/sqlwindow)
