/*
 * Lays out text cells as aligned columns in two steps: rows are gathered first, then Render
 * measures every cell before writing a line, because one wide cell widens its whole column.
 * TextColumns serves both measuring and padding, so the two count alike.
 */
#include "app/console/result_table.h"

#include <algorithm>
#include <utility>

#include "platform/engine/log.h"

namespace kb::app {

size_t TextColumns(const std::string& text) {
  return static_cast<size_t>(std::count_if(
      text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

ResultTable::ResultTable(std::vector<Column> columns) : _columns(std::move(columns)) {}

void ResultTable::AddRow(std::vector<std::string> cells) {
  KB_ASSERT(cells.size() <= _columns.size(), "ResultTable: a row has more cells than the table has columns");
  // Every row gets one cell per column, so Render can index the widths and _columns by cell
  // position.
  cells.resize(_columns.size());
  _rows.push_back(std::move(cells));
}

std::string ResultTable::Render() const {
  std::vector<size_t> widths;
  for (const Column& c : _columns) widths.push_back(TextColumns(c.header));
  for (const auto& row : _rows)
    for (size_t i = 0; i < row.size(); ++i) widths[i] = std::max(widths[i], TextColumns(row[i]));

  auto line = [&](const std::vector<std::string>& cells) {
    std::string out;
    for (size_t i = 0; i < cells.size(); ++i) {
      const std::string pad(widths[i] - TextColumns(cells[i]), ' ');
      if (i > 0) out += "  ";
      out += _columns[i].align == Align::Right ? pad + cells[i] : cells[i] + pad;
    }
    while (!out.empty() && out.back() == ' ') out.pop_back();
    return out + "\n";
  };

  std::vector<std::string> headers;
  for (const Column& c : _columns) headers.push_back(c.header);
  std::string out = line(headers);
  size_t ruleWidth = 0;
  for (size_t w : widths) ruleWidth += w;
  // Two spaces per gap: widths 5 and 6 give a rule of 13. With no columns, size() - 1 would wrap
  // to a huge number.
  ruleWidth += widths.empty() ? 0 : 2 * (widths.size() - 1);
  out += std::string(ruleWidth, '-') + "\n";
  for (const auto& row : _rows) out += line(row);
  return out;
}

}  // namespace kb::app
