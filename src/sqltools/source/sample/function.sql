-- ファンクションのサンプル
-- 一つの文の終わりは ";" だけの行で区切ります。

-- SQL 関数: 二つの整数の和を返します。
CREATE FUNCTION public.sample_add(a integer, b integer DEFAULT 1)
RETURNS integer
LANGUAGE sql
IMMUTABLE STRICT
AS $$
  SELECT a + b
$$
;

-- PL/pgSQL 関数: 指定した件数の連番を返します。
CREATE FUNCTION public.sample_series(n integer)
RETURNS SETOF integer
LANGUAGE plpgsql
STABLE
AS $$
DECLARE
  i integer;
BEGIN
  FOR i IN 1 .. n LOOP
    RETURN NEXT i;   -- 一行ずつ返す
  END LOOP;
END
$$
;

-- OUT 引数を持つ関数: 商と余りを返します。
CREATE FUNCTION public.sample_divmod(a integer, b integer, OUT q integer, OUT r integer)
LANGUAGE sql
AS $$
  SELECT a / b, a % b
$$
;

-- プロシージャ: 呼び出しは CALL public.sample_log('text'); です。
CREATE PROCEDURE public.sample_log(msg text)
LANGUAGE plpgsql
AS $$
BEGIN
  RAISE NOTICE '%', msg;
END
$$
;

-- 権限とコメント
COMMENT ON FUNCTION public.sample_add(integer, integer) IS '二つの整数の和'
;
REVOKE ALL ON FUNCTION public.sample_add(integer, integer) FROM PUBLIC
;
