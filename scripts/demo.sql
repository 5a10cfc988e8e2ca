-- A small database to try the program on: one object of every kind the object
-- list shows. Loaded once into a fresh database by scripts/demo.sh.

CREATE SCHEMA sales;
COMMENT ON SCHEMA sales IS '販売管理';

CREATE TYPE sales.order_status AS ENUM ('new', 'paid', 'shipped', 'cancelled');
CREATE TYPE public.address AS (street text, city text, zip varchar(8));
CREATE DOMAIN public.positive_amount AS numeric(12,2) CHECK (VALUE >= 0);

CREATE SEQUENCE public.invoice_no_seq START 1000 INCREMENT 10;

CREATE TABLE public.customer (
    customer_id  serial PRIMARY KEY,
    name         varchar(100) NOT NULL,
    email        varchar(200) UNIQUE,
    address      public.address,
    created_at   timestamp NOT NULL DEFAULT now(),
    CONSTRAINT customer_name_not_blank CHECK (btrim(name) <> '')
);
COMMENT ON TABLE public.customer IS 'Customers';
COMMENT ON COLUMN public.customer.email IS 'Contact address';

CREATE TABLE public.product (
    product_id   integer PRIMARY KEY,
    code         char(8) NOT NULL,
    title        text NOT NULL,
    price        public.positive_amount NOT NULL DEFAULT 0,
    CONSTRAINT product_code_key UNIQUE (code)
);
CREATE INDEX product_title_idx ON public.product (lower(title));

CREATE TABLE sales.orders (
    order_id     bigserial PRIMARY KEY,
    customer_id  integer NOT NULL REFERENCES public.customer (customer_id),
    status       sales.order_status NOT NULL DEFAULT 'new',
    invoice_no   integer DEFAULT nextval('public.invoice_no_seq'),
    ordered_at   date NOT NULL DEFAULT current_date,
    note         text
);
CREATE INDEX orders_customer_idx ON sales.orders (customer_id, ordered_at DESC);
COMMENT ON TABLE sales.orders IS 'Orders';

CREATE TABLE sales.order_line (
    order_id     bigint NOT NULL REFERENCES sales.orders (order_id) ON DELETE CASCADE,
    line_no      smallint NOT NULL,
    product_id   integer NOT NULL REFERENCES public.product (product_id),
    quantity     integer NOT NULL CHECK (quantity > 0),
    unit_price   numeric(12,2) NOT NULL,
    PRIMARY KEY (order_id, line_no)
);

-- Names that need quoting: mixed case and Japanese.
CREATE TABLE public."MixedCase" (
    "Id"         integer PRIMARY KEY,
    "DisplayName" text
);
CREATE TABLE public."社員" (
    "社員番号"   integer PRIMARY KEY,
    "氏名"       varchar(40) NOT NULL,
    "部署"       varchar(40)
);
COMMENT ON TABLE public."社員" IS '社員マスタ';

-- A partitioned table with two partitions.
CREATE TABLE sales.measurement (
    logged_on    date NOT NULL,
    sensor       integer NOT NULL,
    reading      double precision
) PARTITION BY RANGE (logged_on);
CREATE TABLE sales.measurement_2026a PARTITION OF sales.measurement
    FOR VALUES FROM ('2026-01-01') TO ('2026-07-01');
CREATE TABLE sales.measurement_2026b PARTITION OF sales.measurement
    FOR VALUES FROM ('2026-07-01') TO ('2027-01-01');

CREATE TABLE public.audit_log (
    log_id       bigserial PRIMARY KEY,
    table_name   text NOT NULL,
    action       text NOT NULL,
    logged_at    timestamp NOT NULL DEFAULT now()
);

CREATE VIEW sales.order_summary AS
    SELECT o.order_id, c.name AS customer, o.status,
           sum(l.quantity * l.unit_price) AS total
      FROM sales.orders o
      JOIN public.customer c ON c.customer_id = o.customer_id
      LEFT JOIN sales.order_line l ON l.order_id = o.order_id
     GROUP BY o.order_id, c.name, o.status;
COMMENT ON VIEW sales.order_summary IS 'Order totals';

CREATE FUNCTION public.order_total(p_order_id bigint) RETURNS numeric
    LANGUAGE sql STABLE AS
$$ SELECT coalesce(sum(quantity * unit_price), 0)
     FROM sales.order_line WHERE order_id = p_order_id $$;

CREATE FUNCTION public.log_change() RETURNS trigger
    LANGUAGE plpgsql AS
$$
BEGIN
    INSERT INTO public.audit_log (table_name, action) VALUES (TG_TABLE_NAME, TG_OP);
    RETURN NULL;
END;
$$;

CREATE TRIGGER orders_audit AFTER INSERT OR UPDATE OR DELETE ON sales.orders
    FOR EACH ROW EXECUTE FUNCTION public.log_change();

-- Deleting from the view of cancelled orders deletes the order.
CREATE VIEW sales.cancelled_orders AS
    SELECT * FROM sales.orders WHERE status = 'cancelled';
CREATE RULE cancelled_orders_delete AS ON DELETE TO sales.cancelled_orders
    DO INSTEAD DELETE FROM sales.orders WHERE order_id = OLD.order_id;

-- Some rows.
INSERT INTO public.customer (name, email, address) VALUES
    ('山田 太郎', 'yamada@example.com', ROW('千代田1-1', '東京', '100-0001')),
    ('Alice Smith', 'alice@example.com', ROW('1 Main St', 'Springfield', '12345')),
    ('Bob Jones', NULL, NULL);
INSERT INTO public.product VALUES
    (1, 'A0000001', 'ノート', 120),
    (2, 'A0000002', 'Pencil', 80.5),
    (3, 'B0000001', 'Eraser', 50);
INSERT INTO sales.orders (customer_id, status, ordered_at, note) VALUES
    (1, 'paid', '2026-03-01', 'first order'),
    (2, 'new', '2026-03-02', NULL),
    (3, 'cancelled', '2026-03-03', 'changed mind');
INSERT INTO sales.order_line VALUES
    (1, 1, 1, 3, 120), (1, 2, 2, 10, 80.5), (2, 1, 3, 1, 50);
INSERT INTO public."MixedCase" VALUES (1, 'One'), (2, 'Two');
INSERT INTO public."社員" VALUES (1, '佐藤 花子', '開発部'), (2, '鈴木 一郎', '営業部');
INSERT INTO sales.measurement VALUES
    ('2026-02-01', 1, 20.5), ('2026-08-01', 1, 22.25), ('2026-09-15', 2, 18.0);

-- Kinds the object list counts as their nearest kind: a partitioned index,
-- a materialized view, a trigger on a partitioned table; a function that
-- returns a table; a comment over several lines.
CREATE INDEX measurement_logged_on ON sales.measurement (logged_on);
CREATE MATERIALIZED VIEW sales.orders_per_customer AS
    SELECT customer_id, count(*) AS orders FROM sales.orders GROUP BY customer_id;
CREATE TRIGGER measurement_audit AFTER INSERT ON sales.measurement
    FOR EACH ROW EXECUTE FUNCTION public.log_change();
CREATE FUNCTION sales.orders_of(p_customer_id integer)
    RETURNS TABLE (order_id bigint, status sales.order_status)
    LANGUAGE sql STABLE AS 'SELECT order_id, status FROM sales.orders WHERE customer_id = p_customer_id';
COMMENT ON MATERIALIZED VIEW sales.orders_per_customer IS E'Orders per customer\nrefreshed by hand';
