"""peer.py FOLDER: reads FOLDER/source with Python's json, and writes its value to one file for each encoding."""
import json
import pathlib
import sys

folder = pathlib.Path(sys.argv[1])
value = json.loads((folder / "source").read_bytes().decode("utf-8"))
(folder / "escaped").write_text(json.dumps(value, allow_nan=False))

text = json.dumps(value, ensure_ascii=False)
for encoding in ("utf-8", "utf-16-le", "utf-16-be", "utf-32-le", "utf-32-be"):
    (folder / encoding).write_bytes(text.encode(encoding))
    (folder / f"{encoding}-marked").write_bytes(("\ufeff" + text).encode(encoding))
