#pragma once
// The short table that ends a long run: a header, a rule, and one row per result, each column
// as wide as its widest cell (counted in characters, so "≥ 200" lines up like "0.15").
//
//   ResultTable table({{"level", Align::Right}, {"result", Align::Left}});
//   table.AddRow({"1", "won"});
//   std::fputs(table.Render().c_str(), stdout);
#include <string>
#include <vector>

namespace kb::app {

class ResultTable {
 public:
  enum class Align { Left, Right };
  struct Column {
    std::string header;
    Align align = Align::Left;
  };

  explicit ResultTable(std::vector<Column> columns);

  // Missing cells are empty; cells past the last column are a programmer error.
  void AddRow(std::vector<std::string> cells);
  size_t rowCount() const { return _rows.size(); }

  // Lines end with "\n"; no line has trailing spaces.
  std::string Render() const;

 private:
  std::vector<Column> _columns;
  std::vector<std::vector<std::string>> _rows;
};

// Characters of UTF-8 text, the columns it takes in a terminal for the text the tools print.
size_t TextColumns(const std::string& text);

}  // namespace kb::app
