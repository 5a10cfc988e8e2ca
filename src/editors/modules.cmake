# What each module of the definition windows may include (the check: cmake/modulecheck.cmake).
qx_module(editors USES editors/constraint editors/grant editors/index editors/matrix editors/rule
  editors/schema editors/seq editors/trigger editors/view platform shell/controls shell/objectlist)
qx_module(editors/constraint USES core ddl editors/define editors/frames platform shell/controls
  shell/objectlist)
qx_module(editors/ddlrun USES core data ddl platform shell/forms shell/main shell/objectlist
  shell/objectops)
qx_module(editors/define USES core data data/fieldlist data/frame ddl editors/ddlrun editors/frames
  platform shell/controls shell/forms shell/main shell/objectlist)
qx_module(editors/frames USES core ddl platform shell/controls shell/forms shell/objectlist)
qx_module(editors/grant USES core ddl platform shell/controls shell/forms shell/main
  shell/objectlist)
qx_module(editors/index USES core data ddl editors/define editors/frames platform shell/objectlist)
qx_module(editors/matrix USES core ddl platform shell/controls shell/forms shell/main
  shell/objectlist)
qx_module(editors/rule USES core ddl editors/define editors/frames platform shell/objectlist)
qx_module(editors/schema USES core ddl editors/define platform shell/controls shell/forms
  shell/objectlist)
qx_module(editors/seq USES core ddl editors/ddlrun editors/define editors/frames platform
  shell/forms shell/objectlist)
qx_module(editors/table USES core data data/excel data/frame ddl editors/ddlrun editors/define
  editors/frames platform shell/controls shell/forms shell/main shell/objectlist)
qx_module(editors/trigger USES core ddl editors/ddlrun editors/define editors/frames platform
  shell/edit shell/objectlist)
qx_module(editors/view USES core data/excel data/frame ddl editors/define platform shell/controls
  shell/forms shell/objectlist sqltext)
