#!/usr/bin/env bash
# Sets up the database server that design's Garment > Export Style to Database and marker's
# File > Store on Server write to, on a PostgreSQL server you name, and the ODBC data source the
# programs connect through. Run it again at any time: it creates what is missing and leaves the
# data that is there.
#
#   scripts/db-setup.sh [--style CODE]... [--odbc-ini FILE | --system] [--no-dsn]
#
# The server: the standard PostgreSQL variables PGHOST, PGPORT and PGUSER (and PGPASSWORD or
# ~/.pgpass) name it and a user who may create roles and databases; with none set, the local
# server's socket and your own user name (as root: run it as the postgres user, or set PGUSER).
# What it creates there:
#   - the login role "Kavri", with the password from VESTAMO_DB_PASSWORD (asked for when that
#     is not set and a terminal is there). The programs ask for this password at their first
#     connection and keep it, once the server accepted it, in a file only you can read.
#   - the database "quiravel", owned by that role (VESTAMO_DB_ENCODING chooses its encoding,
#     else the server's default).
#   - the tables STYLES, StPATPCS, StpatPcsPict, UNITS, StPlacements, StPlacementPict and
#     Preferences with the columns the programs read and write; the functions SQL_Cleanup,
#     SQL_CleanupDesignPict and SQL_CleanupMarkerPict, which remove the pictures of pieces and
#     placements that are gone; the one Preferences row; the UNITS rows the exports look up
#     (area in square centimetres, lengths in metres and centimetres). StPlacements.MDate is
#     filled by the server with the day a placement is stored.
#   - a row of STYLES for each --style CODE: a style must exist before a garment is exported to
#     it (the pattern room's own system usually makes them).
# The data source: a section [Quiravel] for psqlODBC, reaching the same server and database, in
# the user file of ODBC (~/.odbc.ini in your account's home, which unixODBC reads whatever
# $HOME says), in FILE with --odbc-ini (point ODBCINI at it), or in /etc/odbc.ini with
# --system. An existing [Quiravel] section is replaced; the rest of the file is kept.
set -euo pipefail

die() { echo "db-setup: $*" >&2; exit 1; }

odbc_ini=""
system_dsn=0
write_dsn=1
styles=()
while [ $# -gt 0 ]; do
  case "$1" in
    --style) [ $# -ge 2 ] || die "--style needs a code"; styles+=("$2"); shift 2 ;;
    --odbc-ini) [ $# -ge 2 ] || die "--odbc-ini needs a file"; odbc_ini=$2; shift 2 ;;
    --system) system_dsn=1; shift ;;
    --no-dsn) write_dsn=0; shift ;;
    -h|--help) sed -n '2,30p' "$0"; exit 0 ;;
    *) die "unknown argument $1 (see --help)" ;;
  esac
done

psql_bin=${PSQL:-psql}
command -v "$psql_bin" >/dev/null 2>&1 || die "psql not found (Debian: apt-get install postgresql-client)"

password=${VESTAMO_DB_PASSWORD:-}
if [ -z "$password" ]; then
  [ -t 0 ] || die "set VESTAMO_DB_PASSWORD to the password the role Kavri is to have"
  read -r -s -p "Password for the database role Kavri: " password; echo
  read -r -s -p "The same again: " again; echo
  [ "$password" = "$again" ] || die "the two passwords differ"
  [ -n "$password" ] || die "the password may not be empty"
fi

# Every value goes to psql as a variable and into SQL through its quoting (:'name', %L, %I), so
# no password or style code can change what a statement does.
run_sql() {
  local database=$1; shift
  "$psql_bin" -X -q -v ON_ERROR_STOP=1 -d "$database" "$@"
}

run_sql postgres -v pw="$password" -v enc="${VESTAMO_DB_ENCODING:-}" <<'SQL'
SELECT format('CREATE ROLE %I LOGIN PASSWORD %L', 'Kavri', :'pw')
  WHERE NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = 'Kavri') \gexec
SELECT format('ALTER ROLE %I LOGIN PASSWORD %L', 'Kavri', :'pw') \gexec
SELECT CASE WHEN :'enc' = '' THEN format('CREATE DATABASE quiravel OWNER %I', 'Kavri')
            ELSE format('CREATE DATABASE quiravel OWNER %I TEMPLATE template0 ENCODING %L',
                        'Kavri', :'enc') END
  WHERE NOT EXISTS (SELECT 1 FROM pg_database WHERE datname = 'quiravel') \gexec
SQL

# The schema, made by the owner so that the programs' role may use all of it. Each column
# stands at the place the programs address it by (fillers between).
run_sql quiravel <<'SQL'
SET ROLE "Kavri";
CREATE TABLE IF NOT EXISTS STYLES (ID serial PRIMARY KEY, CODE varchar(255));
CREATE TABLE IF NOT EXISTS StPATPCS (ID serial PRIMARY KEY, Style_ID integer, Sequence integer,
  Code varchar(255), HowMany integer, Flip integer, Filler7 integer, Locked boolean,
  Filler9 integer, Filler10 integer, HasLink boolean, HasImport boolean, iName varchar(255),
  fName text, Thumbnail bytea, ImQuality integer, File varchar(255), Area double precision,
  AreaUnit varchar(255));
CREATE TABLE IF NOT EXISTS StpatPcsPict (PatPcs_ID integer, Sketch bytea);
CREATE TABLE IF NOT EXISTS UNITS (CODE varchar(255), Type_ID integer, Factor double precision,
  ToBeLoaded boolean);
CREATE TABLE IF NOT EXISTS Preferences (ID integer);
CREATE TABLE IF NOT EXISTS StPlacements (ID serial PRIMARY KEY, Style_ID integer,
  FileName varchar(255), MDate date DEFAULT CURRENT_DATE, Filler5 integer, Filler6 integer,
  Presentation integer, MLength double precision, Width double precision,
  WastePercentage double precision, NumPieces double precision, Filler12 integer,
  Val1 double precision, Val2 double precision, Val3 double precision, Val4 double precision,
  Val5 double precision, Val6 double precision, Val7 double precision, Val8 double precision,
  Val9 double precision, Val10 double precision, Sequence integer, Val11 double precision,
  Val12 double precision, Val13 double precision, Val14 double precision,
  Val15 double precision, HasLink boolean, HasImport boolean, iName varchar(255), fName text,
  Thumbnail bytea, ImQuality integer, Filler35 integer, Filler36 integer,
  LengthUnit varchar(255), WidthUnit varchar(255), CalcConsum boolean, Filler40 integer,
  Filler41 integer, Filler42 integer, Filler43 integer, Filler44 integer, Filler45 integer,
  ExtraPercent double precision, MLengthNet double precision, WidthNet double precision,
  SizesTransferred varchar(255));
CREATE TABLE IF NOT EXISTS StPlacementPict (StPlacements_ID integer, Sketch bytea);

INSERT INTO Preferences SELECT 1 WHERE NOT EXISTS (SELECT 1 FROM Preferences);
INSERT INTO UNITS SELECT * FROM (VALUES ('cm2', 4, 1.0::double precision, true),
                                        ('m', 2, 100.0, true), ('cm', 2, 1.0, true)) AS u
  WHERE NOT EXISTS (SELECT 1 FROM UNITS);

-- The programs call these after each picture and at the end of a session and do not read
-- their results. A style exported again replaces its pieces, and a marker stored again its
-- placements: the pictures of the rows that are gone go with them.
CREATE OR REPLACE FUNCTION vestamo_drop_orphan_pictures() RETURNS void LANGUAGE sql AS $$
  DELETE FROM StpatPcsPict p WHERE NOT EXISTS (SELECT 1 FROM StPATPCS s WHERE s.ID = p.PatPcs_ID);
  DELETE FROM StPlacementPict p
    WHERE NOT EXISTS (SELECT 1 FROM StPlacements s WHERE s.ID = p.StPlacements_ID);
$$;
CREATE OR REPLACE FUNCTION SQL_Cleanup() RETURNS numeric LANGUAGE plpgsql AS $$
BEGIN PERFORM vestamo_drop_orphan_pictures(); RETURN 1; END $$;
CREATE OR REPLACE FUNCTION SQL_CleanupDesignPict(k integer) RETURNS numeric LANGUAGE plpgsql AS $$
BEGIN PERFORM vestamo_drop_orphan_pictures(); RETURN 1; END $$;
CREATE OR REPLACE FUNCTION SQL_CleanupMarkerPict(k integer) RETURNS numeric LANGUAGE plpgsql AS $$
BEGIN PERFORM vestamo_drop_orphan_pictures(); RETURN 1; END $$;
SQL

for code in "${styles[@]}"; do
  run_sql quiravel -v code="$code" <<'SQL'
SET ROLE "Kavri";
INSERT INTO STYLES (CODE) SELECT :'code' WHERE NOT EXISTS (SELECT 1 FROM STYLES WHERE CODE = :'code');
SQL
done

[ "$write_dsn" = 1 ] || exit 0

driver=$(dpkg -L odbc-postgresql 2>/dev/null | grep '/psqlodbca\.so$' | head -n 1 || true)
[ -n "$driver" ] || die "psqlODBC is not installed (Debian: apt-get install odbc-postgresql)"
if [ -n "$odbc_ini" ]; then
  target=$odbc_ini
elif [ "$system_dsn" = 1 ]; then
  target=/etc/odbc.ini
else
  home=$(getent passwd "$(id -un)" | cut -d: -f6)
  [ -n "$home" ] || die "cannot find your account's home folder"
  target=$home/.odbc.ini
fi
# A socket folder as PGHOST is the server name psqlODBC takes for the local socket too.
section="[Quiravel]
Driver=$driver
Servername=${PGHOST:-/var/run/postgresql}
Port=${PGPORT:-5432}
Database=quiravel
UseServerSidePrepare=1
ByteaAsLongVarBinary=1
ConnSettings=set client_encoding to '${VESTAMO_DB_CLIENT_ENCODING:-WIN1251}'"
tmp=$(mktemp "$target.XXXXXX") || die "cannot write beside $target"
trap 'rm -f "$tmp"' EXIT
if [ -f "$target" ]; then
  awk 'BEGIN { skip = 0 } /^\[/ { skip = ($0 == "[Quiravel]") } !skip' "$target" > "$tmp"
fi
printf '%s\n' "$section" >> "$tmp"
chmod 0644 "$tmp"
mv "$tmp" "$target"
trap - EXIT
echo "db-setup: the database quiravel is ready; the data source Quiravel is in $target"
