SELECT a, 'it''s', E'a\'b', $q$ body $q$, "Q""n" FROM t -- c
/* a /* nested */ b */;
