#!/usr/bin/python3
"""Reads the tables that write_job_tables wrote with Debian's python3-dbf, an independent
dBASE reader, and compares field values and record counts with what the writer put in.

Usage: check_dbf.py DIRECTORY   (exit 0 when all agree, 77 when python3-dbf is missing)
"""
import os
import struct
import sys

try:
    import dbf
except ImportError:
    print("SKIP: python3-dbf is not installed for /usr/bin/python3 (apt install python3-dbf)")
    sys.exit(77)


class Db4Table(dbf.Db3Table):
    """python3-dbf reads the dBASE III layout but refuses the dBASE IV version byte 0x8B
    that marks a table with a memo file. The record layout is the same, so let it accept
    the byte and open the memo file as it would for 0x83."""

    _supported_tables = (0x03, 0x83, 0x8B)

    def _check_memo_integrity(self):
        if self._meta.header.version == 0x8B:
            self._meta.memo = self._memoClass(self._meta)
        else:
            super()._check_memo_integrity()


sys.modules[dbf.Table.__module__].table_types["db4"] = Db4Table


def rows(path, dbf_type=None):
    table = dbf.Table(path, codepage="cp850", dbf_type=dbf_type)
    table.open(dbf.READ_ONLY)
    try:
        out = []
        for record in table:
            values = {}
            for name in dbf.field_names(table):
                value = record[name]
                values[name] = value.rstrip() if isinstance(value, str) else value
            out.append((dbf.is_deleted(record), values))
        return table, out
    finally:
        table.close()


def expect(what, got, wanted):
    if got != wanted:
        print(f"MISMATCH {what}: got {got!r}, wanted {wanted!r}")
        return 1
    return 0


def url_of(values):
    return values["url"] + values["url2"]


def check_emails(directory, name):
    table, records = rows(os.path.join(directory, name))
    failures = expect(f"{name} record count", len(records), 3)
    emails = [values["email"] for _, values in records]
    failures += expect(f"{name} emails", emails,
                       ["b@example.com", "jos\u00e9@example.com", "a" * 38 + "@example.com"])
    failures += expect(f"{name} status", [v["status"] for _, v in records], ["", "", ""])
    failures += expect(f"{name} field names", list(dbf.field_names(table)), ["email", "status"])
    return failures


def check_frontier(directory):
    _, records = rows(os.path.join(directory, "visitar.dbf"))
    failures = expect("visitar record count", len(records), 3)
    failures += expect("visitar deleted flags", [d for d, _ in records], [True, False, False])
    failures += expect("visitar urls", [url_of(v) for _, v in records],
                       ["http://start.example/", "http://example.com/" + "p" * 100,
                        "http://example.com/" + "q" * 181])
    levels = [(v["foreignlvl"], v["level"], v["matchlevel"]) for _, v in records]
    failures += expect("visitar levels", levels, [(0, 1, 0), (1, 2, 0), (2, 3, 1)])
    failures += expect("visitar blank size", [v["size"] for _, v in records], [None] * 3)
    return failures


def check_visited(directory):
    _, records = rows(os.path.join(directory, "visitadas.dbf"), "db4")
    failures = expect("visitadas record count", len(records), 2)
    failures += expect("visitadas urls", [url_of(v) for _, v in records],
                       ["http://start.example/", "http://start.example/b"])
    fields = [(v["status"], v["size"], v["qte"], v["tempo"], v["level"]) for _, v in records]
    failures += expect("visitadas fields", fields, [("1", 1234567, 12, 3, 1),
                                                    ("2", 0, 0, 9, 2)])
    failures += expect("visitadas memo", [v["text"] for _, v in records], ["", ""])
    with open(os.path.join(directory, "visitadas.dbt"), "rb") as memo:
        block = memo.read()
    next_free, = struct.unpack_from("<I", block, 0)
    block_size, = struct.unpack_from("<H", block, 20)
    failures += expect("memo file", (len(block), next_free, block[8:16], block_size),
                       (512, 1, b"VISITADA", 512))
    return failures


def main():
    directory = sys.argv[1]
    failures = (check_emails(directory, "emails.dbf") + check_emails(directory, "export.dbf")
                + check_frontier(directory) + check_visited(directory))
    print("python3-dbf agrees" if failures == 0 else f"{failures} mismatches")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
