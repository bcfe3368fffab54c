#!/bin/sh
# Writes the seed corpus of save_fuzz: saves as this game writes them (small pages keep them short),
# one a crash left with commits in its -wal, the same with the -wal's header damaged, one from a later
# version with a table, an index and a column of its own, and an empty file. Needs the sqlite3 shell.
set -eu
out=${1:-$(dirname "$0")/corpus/save}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
mkdir -p "$out"

schema="PRAGMA page_size=512; PRAGMA application_id=1145918039;
CREATE TABLE prefs(key TEXT NOT NULL PRIMARY KEY, value INTEGER NOT NULL) STRICT, WITHOUT ROWID;
INSERT INTO prefs VALUES('Coin', 120), ('Cash', 3), ('gun_0', 1), ('equip_gun_0', 1), ('hero_0', 1),
  ('equip_hero_0', 1), ('StartShop', 1), ('Mission1', 1), ('Zombie', -2147483648), ('Music', 2147483647);"

# flag byte 0: the rest is the save
sqlite3 "$tmp/plain.db" "$schema"
{ printf '\000'; cat "$tmp/plain.db"; } > "$out/plain"

sqlite3 "$tmp/later.db" "$schema
CREATE TABLE trophies(id INTEGER PRIMARY KEY, won TEXT); INSERT INTO trophies VALUES(1, 'today');
CREATE INDEX prefs_by_value ON prefs(value); ALTER TABLE prefs ADD COLUMN note TEXT;
INSERT INTO prefs(key, value, note) VALUES('FutureKey', 3, 'kept');"
{ printf '\000'; cat "$tmp/later.db"; } > "$out/later_version"

printf '\000' > "$out/empty"

# flag byte 1: three bytes of the save's length, the save, its -wal
sqlite3 "$tmp/crash.db" "$schema
PRAGMA journal_mode=WAL; UPDATE prefs SET value = value + 1 WHERE key = 'Coin';
INSERT INTO prefs VALUES('Mission2', 1);" \
  ".shell cp $tmp/crash.db $tmp/snap.db; cp $tmp/crash.db-wal $tmp/snap.db-wal"
with_wal() {  # save wal output
    n=$(wc -c < "$1")
    printf "\\001\\$(printf %03o $((n & 255)))\\$(printf %03o $((n >> 8 & 255)))\\$(printf %03o $((n >> 16 & 255)))" > "$3"
    cat "$1" "$2" >> "$3"
}
with_wal "$tmp/snap.db" "$tmp/snap.db-wal" "$out/crash_with_wal"
# the checkpoint sequence, under the header's checksum
printf '\377' | dd of="$tmp/snap.db-wal" bs=1 seek=12 conv=notrunc 2>/dev/null
with_wal "$tmp/snap.db" "$tmp/snap.db-wal" "$out/damaged_wal"
