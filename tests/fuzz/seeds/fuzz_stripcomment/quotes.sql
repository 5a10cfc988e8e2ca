select '/*' || /* x */ 'y' -- z
"a;b" /* one
two */ ;
