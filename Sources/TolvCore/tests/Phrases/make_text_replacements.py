"""Writes a text-replacement database shaped like the system's for the import tests.

Usage: make_text_replacements.py PATH (with|without|notable) ROWS_JSON
ROWS_JSON is a list of [shortcut, phrase, deleted] (null for NULL).
"""
import json
import sqlite3
import sys

path, shape, rows = sys.argv[1], sys.argv[2], json.loads(sys.argv[3])
connection = sqlite3.connect(path)
if shape == "with":
    connection.execute(
        "CREATE TABLE ZTEXTREPLACEMENTENTRY (Z_PK INTEGER PRIMARY KEY, ZSHORTCUT TEXT, ZPHRASE TEXT, ZWASDELETED INTEGER)")
    connection.executemany(
        "INSERT INTO ZTEXTREPLACEMENTENTRY (ZSHORTCUT, ZPHRASE, ZWASDELETED) VALUES (?, ?, ?)", rows)
elif shape == "without":
    connection.execute("CREATE TABLE ZTEXTREPLACEMENTENTRY (Z_PK INTEGER PRIMARY KEY, ZSHORTCUT TEXT, ZPHRASE TEXT)")
    connection.executemany(
        "INSERT INTO ZTEXTREPLACEMENTENTRY (ZSHORTCUT, ZPHRASE) VALUES (?, ?)", [row[:2] for row in rows])
else:
    connection.execute("CREATE TABLE OTHER (Z_PK INTEGER PRIMARY KEY)")
connection.commit()
connection.close()
