#pragma once

#include "store/database.h"

#include <QByteArray>
#include <vector>

namespace qb {

// One report line: cells are texts, integers or missing values.
using CsvRow = std::vector<Value>;

// The UTF-8 text of a report, without a byte-order mark: every cell quoted (an empty one too) with its double quotes
// doubled, cells joined by commas, and every row, the last included, ending in CR LF; a missing value is an empty
// cell. A cell that starts with "=", "+", "-", "@", a tab or a CR and is not a plain number gets an apostrophe
// first, so that a spreadsheet shows it rather than runs it. An empty table is one CR LF. Callers pass their header
// as the first row.
QByteArray csvText(const std::vector<CsvRow>& rows);

}  // namespace qb
