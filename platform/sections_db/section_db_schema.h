// The layout of a section database file, shared by the reader and the writer. A file is a SQLite
// database with these three tables; the format number in teq_meta changes whenever the layout
// does, and a file of a higher number is refused. Numbers once used must never be reused.
//
//   teq_meta(key TEXT PRIMARY KEY, value BLOB NOT NULL)
//       "format"  the format number as decimal text
//       "grafic"  the 64-byte graphic-options record
//   teq_folder(id INTEGER PRIMARY KEY, parent INTEGER NOT NULL, name BLOB NOT NULL,
//              UNIQUE(parent, name))
//       one row per folder; the root folder is id 0 and has no row; names are Windows-1252
//   teq_section(id INTEGER PRIMARY KEY, folder INTEGER NOT NULL, name BLOB NOT NULL,
//               type INTEGER NOT NULL, data BLOB NOT NULL, UNIQUE(folder, name))
//       one row per section: its folder, name, library type and serialised section object (whose
//       bytes carry their own layout number, section_object.cpp; a reader refuses a layout it
//       does not know without failing the file)
//
// Listings follow the ids, that is the order in which folders and sections were made.
#pragma once

#include <cstddef>

namespace rumo::teq_schema {

constexpr int kFormat = 1;

// The statements that make the tables. A file is accepted only when its schema holds exactly
// these tables, made by exactly these statements (and their automatic indexes).
struct Table {
    const char* name;
    const char* create;
};
constexpr Table kTables[] = {
    {"teq_meta", "CREATE TABLE teq_meta(key TEXT PRIMARY KEY, value BLOB NOT NULL)"},
    {"teq_folder",
     "CREATE TABLE teq_folder(id INTEGER PRIMARY KEY, parent INTEGER NOT NULL,"
     " name BLOB NOT NULL, UNIQUE(parent, name))"},
    {"teq_section",
     "CREATE TABLE teq_section(id INTEGER PRIMARY KEY, folder INTEGER NOT NULL,"
     " name BLOB NOT NULL, type INTEGER NOT NULL, data BLOB NOT NULL, UNIQUE(folder, name))"},
};

// Longest name of a folder or section, in bytes, and deepest folder nesting.
constexpr size_t kMaxName = 255;
constexpr int kMaxDepth = 32;

// A file larger than this is refused rather than read into memory.
constexpr long long kMaxFileBytes = 512LL * 1024 * 1024;

}  // namespace rumo::teq_schema
