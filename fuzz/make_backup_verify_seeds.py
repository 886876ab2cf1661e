#!/usr/bin/env python3
"""Writes the seed inputs of backup_verify_fuzzer: plain databases that pass the plain-file test and hold the core
tables, so that mutations reach the integrity and shape checks. Run from the repository root:
    python3 fuzz/make_backup_verify_seeds.py
"""
import os
import sqlite3

CORE = ["practices", "user_accounts", "user_practices", "auth_attempts", "patients", "memberships", "appointments",
        "encounters", "note_versions", "invoices", "invoice_lines", "receipts", "receipt_allocations", "refunds",
        "cashups", "editions", "codes", "claims", "claim_lines", "claim_submissions", "remittance_imports",
        "remittance_lines", "tariffs", "audit_events"]
FOLDER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "corpus", "backup_verify_fuzzer")


def write(name, statements):
    path = os.path.join(FOLDER, name)
    if os.path.exists(path):
        os.remove(path)
    db = sqlite3.connect(path)
    db.execute("PRAGMA page_size=512")
    db.execute("PRAGMA journal_mode=DELETE")
    for statement in statements:
        db.execute(statement)
    db.commit()
    db.execute("VACUUM")
    db.close()


os.makedirs(FOLDER, exist_ok=True)
# The core tables and nothing in them.
write("core_tables.sqlite3", [f"CREATE TABLE {table}(id INTEGER PRIMARY KEY)" for table in CORE])
# A small practice: a few real columns, rows, an index and a foreign key, as a backup holds them.
write("small_backup.sqlite3",
      [f"CREATE TABLE {table}(id INTEGER PRIMARY KEY)" for table in CORE if table not in ("practices", "patients")] +
      ["CREATE TABLE practices(id INTEGER PRIMARY KEY, name TEXT NOT NULL UNIQUE COLLATE NOCASE)",
       "CREATE TABLE patients(practice INTEGER NOT NULL REFERENCES practices(id), file INTEGER NOT NULL, "
       "name TEXT NOT NULL, dob TEXT NOT NULL, phone TEXT NOT NULL, PRIMARY KEY(practice, file))",
       "CREATE INDEX patients_name ON patients(practice, name)",
       "INSERT INTO practices VALUES(1, 'Main practice')",
       "INSERT INTO patients VALUES(1, 1, 'Thandi Mokoena', '1980-04-02', '082 555 0101')",
       "INSERT INTO patients VALUES(1, 2, 'Pieter van Wyk', '1975-11-30', '083 555 0102')"])
