# What each module of the administration tools may include (the check: cmake/modulecheck.cmake).
qx_module(admin USES core platform shell/controls shell/edit shell/forms shell/objectlist)
qx_module(admin/analyze USES admin core ddl platform shell/controls shell/forms shell/main
  shell/objectlist)
qx_module(admin/common USES core ddl editors/define platform shell/controls shell/edit shell/main
  shell/objectlist shell/objectops)
qx_module(admin/dbinfo USES admin core ddl platform shell/controls shell/edit shell/forms
  shell/objectlist)
qx_module(admin/monitor USES admin core ddl platform shell/controls shell/edit shell/forms
  shell/objectlist)
qx_module(admin/roles USES admin/common core ddl editors/define platform shell/controls shell/forms
  shell/main shell/objectlist)
qx_module(admin/stats USES admin core data/excel ddl platform shell/controls shell/edit shell/forms
  shell/main shell/objectlist)
qx_module(admin/tablespace USES admin/common core ddl editors/ddlrun editors/define platform
  shell/controls shell/forms shell/main shell/objectlist)
