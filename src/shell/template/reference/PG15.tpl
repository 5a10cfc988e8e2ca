%%%データ操作
【 SELECT 】
SELECT [ ALL | DISTINCT [ ON ( expression [, ...] ) ] ]
    <select_list>
    [ FROM <from_item> [, ...] ]
    [ WHERE condition ]
    [ GROUP BY expression [, ...] ]
    [ HAVING condition ]
    [ { UNION | INTERSECT | EXCEPT } [ ALL | DISTINCT ] SELECT ... ]
    [ ORDER BY expression [ ASC | DESC ] [ NULLS { FIRST | LAST } ] [, ...] ]
    [ LIMIT { count | ALL } ] [ OFFSET start ]
    [ FOR { UPDATE | SHARE } [ OF table_name [, ...] ] [ NOWAIT | SKIP LOCKED ] ]

【 select_list 】
    * | expression [ [ AS ] output_name ] [, ...]

【 from_item 】
    [ ONLY ] table_name [ * ] [ [ AS ] alias [ ( column_alias [, ...] ) ] ]
    ( SELECT ... ) [ AS ] alias [ ( column_alias [, ...] ) ]
    with_query_name [ [ AS ] alias ]
    function_name ( [ argument [, ...] ] ) [ [ AS ] alias ]
    from_item <join_type> from_item { ON join_condition | USING ( join_column [, ...] ) }

【 join_type 】
    [ INNER ] JOIN
    LEFT [ OUTER ] JOIN
    RIGHT [ OUTER ] JOIN
    FULL [ OUTER ] JOIN
    CROSS JOIN

【 WITH 】
WITH [ RECURSIVE ] with_query_name [ ( column_name [, ...] ) ] AS ( <SELECT> ) [, ...]
    SELECT ...

【 INSERT 】
INSERT INTO table_name [ AS alias ] [ ( column_name [, ...] ) ]
    { DEFAULT VALUES | VALUES ( { expression | DEFAULT } [, ...] ) [, ...] | <SELECT> }
    [ ON CONFLICT [ ( column_name [, ...] ) ] { DO NOTHING | DO UPDATE SET column_name = expression [, ...] [ WHERE condition ] } ]
    [ RETURNING * | output_expression [ [ AS ] output_name ] [, ...] ]

【 UPDATE 】
UPDATE [ ONLY ] table_name [ * ] [ [ AS ] alias ]
    SET { column_name = { expression | DEFAULT } |
          ( column_name [, ...] ) = ( { expression | DEFAULT } [, ...] ) } [, ...]
    [ FROM <from_item> [, ...] ]
    [ WHERE condition | WHERE CURRENT OF cursor_name ]
    [ RETURNING * | output_expression [ [ AS ] output_name ] [, ...] ]

【 DELETE 】
DELETE FROM [ ONLY ] table_name [ * ] [ [ AS ] alias ]
    [ USING <from_item> [, ...] ]
    [ WHERE condition | WHERE CURRENT OF cursor_name ]
    [ RETURNING * | output_expression [ [ AS ] output_name ] [, ...] ]

【 TRUNCATE 】
TRUNCATE [ TABLE ] [ ONLY ] table_name [ * ] [, ...]
    [ RESTART IDENTITY | CONTINUE IDENTITY ] [ CASCADE | RESTRICT ]

【 COPY 】
COPY table_name [ ( column_name [, ...] ) ] FROM { 'filename' | STDIN } [ [ WITH ] ( option [, ...] ) ]
COPY { table_name [ ( column_name [, ...] ) ] | ( query ) } TO { 'filename' | STDOUT } [ [ WITH ] ( option [, ...] ) ]
    option: FORMAT { text | csv | binary } | DELIMITER 'c' | NULL 'text' | HEADER [ boolean ] | ENCODING 'name'

%%%テーブル
【 CREATE TABLE 】
CREATE [ TEMPORARY | UNLOGGED ] TABLE [ IF NOT EXISTS ] table_name ( [
    { column_name data_type [ COLLATE collation ] [ <column_constraint> [ ... ] ]
    | <table_constraint>
    | LIKE source_table [ INCLUDING ALL ] }
    [, ... ]
] )
[ INHERITS ( parent_table [, ... ] ) ]
[ PARTITION BY { RANGE | LIST | HASH } ( column_name [, ... ] ) ]
[ WITH ( storage_parameter [= value] [, ... ] ) ]
[ TABLESPACE tablespace_name ]

【 column_constraint 】
[ CONSTRAINT constraint_name ]
{ NOT NULL | NULL | CHECK ( expression ) | DEFAULT default_expr |
  GENERATED ALWAYS AS ( generation_expr ) STORED |
  GENERATED { ALWAYS | BY DEFAULT } AS IDENTITY |
  UNIQUE | PRIMARY KEY |
  REFERENCES reftable [ ( refcolumn ) ] [ ON DELETE <referential_action> ] [ ON UPDATE <referential_action> ] }

【 table_constraint 】
[ CONSTRAINT constraint_name ]
{ CHECK ( expression ) |
  UNIQUE ( column_name [, ... ] ) |
  PRIMARY KEY ( column_name [, ... ] ) |
  FOREIGN KEY ( column_name [, ... ] ) REFERENCES reftable [ ( refcolumn [, ... ] ) ]
    [ ON DELETE <referential_action> ] [ ON UPDATE <referential_action> ] }

【 referential_action 】
    NO ACTION | RESTRICT | CASCADE | SET NULL | SET DEFAULT

【 ALTER TABLE 】
ALTER TABLE [ IF EXISTS ] [ ONLY ] table_name [ * ]
    action [, ... ]
ALTER TABLE [ IF EXISTS ] table_name RENAME [ COLUMN ] column_name TO new_column_name
ALTER TABLE [ IF EXISTS ] table_name RENAME TO new_name
ALTER TABLE [ IF EXISTS ] table_name SET SCHEMA new_schema
    action:
    ADD [ COLUMN ] [ IF NOT EXISTS ] column_name data_type [ <column_constraint> [ ... ] ]
    DROP [ COLUMN ] [ IF EXISTS ] column_name [ RESTRICT | CASCADE ]
    ALTER [ COLUMN ] column_name [ SET DATA ] TYPE data_type [ USING expression ]
    ALTER [ COLUMN ] column_name SET DEFAULT expression | DROP DEFAULT
    ALTER [ COLUMN ] column_name { SET | DROP } NOT NULL
    ADD <table_constraint>
    DROP CONSTRAINT [ IF EXISTS ] constraint_name [ RESTRICT | CASCADE ]
    OWNER TO { new_owner | CURRENT_USER }
    SET TABLESPACE new_tablespace

【 DROP TABLE 】
DROP TABLE [ IF EXISTS ] name [, ...] [ CASCADE | RESTRICT ]

%%%その他のオブジェクト
【 CREATE INDEX 】
CREATE [ UNIQUE ] INDEX [ CONCURRENTLY ] [ [ IF NOT EXISTS ] name ] ON [ ONLY ] table_name [ USING method ]
    ( { column_name | ( expression ) } [ COLLATE collation ] [ opclass ] [ ASC | DESC ] [ NULLS { FIRST | LAST } ] [, ...] )
    [ INCLUDE ( column_name [, ...] ) ]
    [ WITH ( storage_parameter [= value] [, ... ] ) ]
    [ TABLESPACE tablespace_name ]
    [ WHERE predicate ]

【 CREATE VIEW 】
CREATE [ OR REPLACE ] [ TEMP | TEMPORARY ] [ RECURSIVE ] VIEW name [ ( column_name [, ...] ) ]
    [ WITH ( view_option_name [= view_option_value] [, ... ] ) ]
    AS <SELECT>
    [ WITH [ CASCADED | LOCAL ] CHECK OPTION ]

【 CREATE SEQUENCE 】
CREATE [ TEMPORARY | UNLOGGED ] SEQUENCE [ IF NOT EXISTS ] name
    [ AS data_type ]
    [ INCREMENT [ BY ] increment ]
    [ MINVALUE minvalue | NO MINVALUE ] [ MAXVALUE maxvalue | NO MAXVALUE ]
    [ START [ WITH ] start ] [ CACHE cache ] [ [ NO ] CYCLE ]
    [ OWNED BY { table_name.column_name | NONE } ]

【 CREATE FUNCTION 】
CREATE [ OR REPLACE ] FUNCTION name ( [ [ argmode ] [ argname ] argtype [ { DEFAULT | = } default_expr ] [, ...] ] )
    [ RETURNS rettype | RETURNS TABLE ( column_name column_type [, ...] ) ]
  { LANGUAGE lang_name
    | IMMUTABLE | STABLE | VOLATILE
    | CALLED ON NULL INPUT | RETURNS NULL ON NULL INPUT | STRICT
    | SECURITY INVOKER | SECURITY DEFINER
    | AS 'definition'
  } ...

【 CREATE TRIGGER 】
CREATE [ OR REPLACE ] [ CONSTRAINT ] TRIGGER name { BEFORE | AFTER | INSTEAD OF } { event [ OR ... ] }
    ON table_name
    [ FOR [ EACH ] { ROW | STATEMENT } ]
    [ WHEN ( condition ) ]
    EXECUTE { FUNCTION | PROCEDURE } function_name ( arguments )
    event: INSERT | UPDATE [ OF column_name [, ... ] ] | DELETE | TRUNCATE

【 CREATE SCHEMA 】
CREATE SCHEMA [ IF NOT EXISTS ] schema_name [ AUTHORIZATION role_specification ] [ schema_element [ ... ] ]

【 COMMENT 】
COMMENT ON { TABLE object_name | COLUMN relation_name.column_name | INDEX object_name | VIEW object_name |
             SEQUENCE object_name | FUNCTION function_name [ ( [ [ argmode ] [ argname ] argtype [, ...] ] ) ] |
             SCHEMA object_name | TRIGGER trigger_name ON table_name | CONSTRAINT constraint_name ON table_name }
    IS 'text'

%%%権限とトランザクション
【 GRANT 】
GRANT { { SELECT | INSERT | UPDATE | DELETE | TRUNCATE | REFERENCES | TRIGGER } [, ...] | ALL [ PRIVILEGES ] }
    ON { [ TABLE ] table_name [, ...] | ALL TABLES IN SCHEMA schema_name [, ...] }
    TO <role_specification> [, ...] [ WITH GRANT OPTION ]

【 REVOKE 】
REVOKE [ GRANT OPTION FOR ]
    { { SELECT | INSERT | UPDATE | DELETE | TRUNCATE | REFERENCES | TRIGGER } [, ...] | ALL [ PRIVILEGES ] }
    ON { [ TABLE ] table_name [, ...] | ALL TABLES IN SCHEMA schema_name [, ...] }
    FROM <role_specification> [, ...] [ CASCADE | RESTRICT ]

【 role_specification 】
    [ GROUP ] role_name | PUBLIC | CURRENT_USER | SESSION_USER

【 BEGIN 】
BEGIN [ WORK | TRANSACTION ] [ ISOLATION LEVEL { SERIALIZABLE | REPEATABLE READ | READ COMMITTED } ] [ READ WRITE | READ ONLY ]
COMMIT [ WORK | TRANSACTION ]
ROLLBACK [ WORK | TRANSACTION ]
SAVEPOINT savepoint_name
ROLLBACK TO [ SAVEPOINT ] savepoint_name

【 EXPLAIN 】
EXPLAIN [ ( { ANALYZE | VERBOSE | COSTS | BUFFERS | TIMING | FORMAT { TEXT | XML | JSON | YAML } } [, ...] ) ] statement

【 VACUUM 】
VACUUM [ ( { FULL | FREEZE | VERBOSE | ANALYZE } [, ...] ) ] [ table_name [ ( column_name [, ...] ) ] [, ...] ]
ANALYZE [ VERBOSE ] [ table_name [ ( column_name [, ...] ) ] [, ...] ]
