#include "store/store.h"

namespace qb {

// Interim schema: the tables the Store core needs.
void Store::_runSchemaSequence() {
    database.exec(QStringLiteral(R"sql(
PRAGMA foreign_keys=ON;
PRAGMA busy_timeout=3000;
CREATE TABLE IF NOT EXISTS practices(
  id INTEGER PRIMARY KEY,
  name TEXT NOT NULL COLLATE NOCASE UNIQUE,
  created_at TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS user_accounts(
  id INTEGER PRIMARY KEY,
  username TEXT NOT NULL COLLATE NOCASE UNIQUE,
  role TEXT NOT NULL,
  active INTEGER NOT NULL DEFAULT 1);
CREATE TABLE IF NOT EXISTS user_practices(
  user_id INTEGER NOT NULL REFERENCES user_accounts(id),
  practice_id INTEGER NOT NULL REFERENCES practices(id),
  PRIMARY KEY(user_id, practice_id));
CREATE TABLE IF NOT EXISTS audit_events(
  id INTEGER PRIMARY KEY,
  practice INTEGER REFERENCES practices(id),
  actor TEXT NOT NULL,
  action TEXT NOT NULL,
  entity TEXT NOT NULL,
  entity_id TEXT NOT NULL DEFAULT '',
  occurred_at TEXT NOT NULL);
PRAGMA journal_mode=WAL;
)sql"));
}

}  // namespace qb
