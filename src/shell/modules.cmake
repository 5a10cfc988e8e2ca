# What each module of the shell may include (the check: cmake/modulecheck.cmake).
qx_module(shell/controls USES core platform)
qx_module(shell/edit USES core ddl platform shell/controls shell/objectlist sqltext)
qx_module(shell/forms USES core platform shell/objectlist)
qx_module(shell/help USES core platform shell/objectlist)
qx_module(shell/logon USES core platform shell/objectlist)
qx_module(shell/main USES core ddl platform shell/controls shell/edit shell/forms shell/logon
  shell/objectlist shell/objectops shell/usercmd)
qx_module(shell/objectlist USES core ddl platform shell/controls)
qx_module(shell/objectops USES core ddl platform shell/controls shell/forms shell/logon
  shell/objectlist sqltext)
qx_module(shell/options USES core platform shell/controls shell/forms shell/help shell/main
  shell/objectlist)
qx_module(shell/template USES core platform shell/objectlist)
qx_module(shell/usercmd USES core ddl platform shell/controls shell/edit shell/help shell/objectlist
  shell/template sqltext)
