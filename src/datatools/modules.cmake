# What each module of the data tools may include (the check: cmake/modulecheck.cmake).
qx_module(datatools USES datatools/backup datatools/loader)
qx_module(datatools/backup USES core datatools/common ddl platform shell/controls shell/edit shell/forms
  shell/objectlist shell/options)
qx_module(datatools/common USES core platform shell/controls shell/forms shell/objectlist
  shell/options)
qx_module(datatools/compare USES core data/excel datatools/common ddl editors/define platform shell/controls
  shell/edit shell/forms shell/main shell/objectlist sqltext)
qx_module(datatools/datagen USES core data/frame datatools/common data/nametable ddl editors/define platform shell/forms
  shell/main shell/objectlist sqltext)
qx_module(datatools/loader USES core datatools/common ddl platform shell/controls shell/edit shell/forms
  shell/main shell/objectlist shell/options sqltext)
