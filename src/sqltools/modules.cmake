# What each module of the SQL tools may include (the check: cmake/modulecheck.cmake).
qx_module(sqltools/adviser USES core ddl editors/ddlrun editors/define platform shell/controls shell/edit
  shell/forms shell/main shell/objectlist sqltext sqltools/common sqltools/sqllog)
qx_module(sqltools/builder USES core ddl platform shell/controls shell/help shell/objectlist sqltext)
qx_module(sqltools/comment USES core data/excel ddl platform shell/controls shell/forms shell/main
  shell/objectlist sqltools/source sqltools/toolui)
qx_module(sqltools/common USES core platform shell/controls shell/objectlist sqltext)
qx_module(sqltools/execscript USES core ddl platform shell/edit shell/forms shell/main shell/objectlist
  sqltext sqltools/sqlblock)
qx_module(sqltools/explan USES core data/excel ddl platform shell/controls shell/main sqltext sqltools/toolui)
qx_module(sqltools/field USES core ddl platform shell/edit shell/objectlist sqltext)
qx_module(sqltools/procexec USES core ddl platform shell/controls shell/forms shell/main
  shell/objectlist)
qx_module(sqltools/source USES core data ddl editors/define editors/frames platform shell/forms
  shell/main shell/objectlist shell/objectops sqltext sqltools/procexec sqltools/toolui)
qx_module(sqltools/sqlblock USES core)
qx_module(sqltools/sqlcatch USES core data/excel ddl platform shell/controls shell/edit shell/forms
  shell/main shell/objectlist sqltext sqltools/toolui)
qx_module(sqltools/sqllog USES core ddl platform)
qx_module(sqltools/sqlwindow USES core data/frame platform shell/controls shell/edit shell/forms
  shell/main shell/objectlist shell/usercmd sqltext sqltools/builder sqltools/common sqltools/explan
  sqltools/sqlblock sqltools/sqllog)
qx_module(sqltools/toolui USES core platform shell/main)
