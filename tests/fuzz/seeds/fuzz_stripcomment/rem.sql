REM head
/* a */ SELECT 1 -/* b */- x
FROM t; -- tail
REM end
