-- タイプのサンプル
-- 一つの文の終わりは ";" だけの行で区切ります。

-- 複合型
CREATE TYPE public.sample_point AS (
    x    double precision,
    y    double precision
)
;

-- 列挙型
CREATE TYPE public.sample_mood AS ENUM (
    'sad',
    'ok',
    'happy'
)
;

-- 範囲型
CREATE TYPE public.sample_floatrange AS RANGE (
    SUBTYPE = double precision
  , SUBTYPE_DIFF = float8mi
)
;

-- シェル型 (基本型の入出力関数を作る前に作成します)
CREATE TYPE public.sample_shell
;

-- コメント
COMMENT ON TYPE public.sample_point IS '平面上の点'
;
