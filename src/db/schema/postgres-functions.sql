-- month() and year() as the report statements use them, for date and
-- time-stamp columns and for dates held as text in the program's form
-- 'YYYY/MM/DD[ HH:MM:SS]'. Text that is no date gives NULL. The parameters
-- are unnamed, so that either this script or a schema script may define the
-- functions first.

CREATE OR REPLACE FUNCTION month(date) RETURNS integer
    LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE
    AS $$ SELECT CAST(EXTRACT(MONTH FROM $1) AS integer) $$;

CREATE OR REPLACE FUNCTION month(timestamp) RETURNS integer
    LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE
    AS $$ SELECT CAST(EXTRACT(MONTH FROM $1) AS integer) $$;

CREATE OR REPLACE FUNCTION month(timestamptz) RETURNS integer
    LANGUAGE sql STABLE STRICT PARALLEL SAFE
    AS $$ SELECT CAST(EXTRACT(MONTH FROM $1) AS integer) $$;

CREATE OR REPLACE FUNCTION month(text) RETURNS integer
    LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE
    AS $$
        SELECT CASE WHEN $1 ~ '^\d{4}[/-]\d{2}[/-]\d{2}'
                     AND CAST(substr($1, 6, 2) AS integer) BETWEEN 1 AND 12
                    THEN CAST(substr($1, 6, 2) AS integer) END
    $$;

CREATE OR REPLACE FUNCTION year(date) RETURNS integer
    LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE
    AS $$ SELECT CAST(EXTRACT(YEAR FROM $1) AS integer) $$;

CREATE OR REPLACE FUNCTION year(timestamp) RETURNS integer
    LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE
    AS $$ SELECT CAST(EXTRACT(YEAR FROM $1) AS integer) $$;

CREATE OR REPLACE FUNCTION year(timestamptz) RETURNS integer
    LANGUAGE sql STABLE STRICT PARALLEL SAFE
    AS $$ SELECT CAST(EXTRACT(YEAR FROM $1) AS integer) $$;

CREATE OR REPLACE FUNCTION year(text) RETURNS integer
    LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE
    AS $$
        SELECT CASE WHEN $1 ~ '^\d{4}[/-]\d{2}[/-]\d{2}'
                     AND CAST(substr($1, 6, 2) AS integer) BETWEEN 1 AND 12
                    THEN CAST(substr($1, 1, 4) AS integer) END
    $$;
