"""An independent client of a catalogue: checks what the library wrote, then writes the same values itself."""
import sqlite3
import sys

VALUES = [None, 1, 0, 3.0, -1.5e300, "", "Zürich \0 \U0001F4F7", b"", bytes(range(256)) * 400]

db = sqlite3.connect(sys.argv[1])
assert db.execute("PRAGMA integrity_check").fetchall() == [("ok",)]
found = [value for value, in db.execute("SELECT value FROM ours ORDER BY rowid")]
assert [(type(value), value) for value in found] == [(type(value), value) for value in VALUES], found
db.execute("CREATE TABLE theirs(value)")
db.executemany("INSERT INTO theirs VALUES (?)", [(value,) for value in VALUES + [2**53 + 1]])
db.commit()
