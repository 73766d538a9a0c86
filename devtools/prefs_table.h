#pragma once
// The inspector's preference table: every key of the game's preference store with its value,
// and a write of one the way the game writes it: through the same store, so the same commit at
// once, the same fall-back to memory when the file stops taking writes and the same later tries
// to save. A value the game's own write changes (cash below 0) is written as the game writes it.
// Needs a running engine (the store of its data folder).
#include <string>
#include <string_view>
#include <vector>

namespace kb::devtools {

struct PrefsRow {
  std::string key;
  int value = 0;
};

struct PrefsWrite {
  bool written = false;  // the game now reads the value (or what its own write made of it)
  // Empty when written and saved; else why not: the number is no 32-bit whole number, or the
  // store's own warning when it keeps the run's values in memory (not saved); or what the game's
  // write made of the value.
  std::string message;
};

class PrefsTable {
 public:
  // Reads every key and value the store holds now, in key order.
  void Refresh();
  const std::vector<PrefsRow>& rows() const { return _rows; }

  // Writes `text` (a whole number, as typed) under `key`, a new key or one in the table, then
  // reads the table again. Nothing is written for an empty key or a text that is no number.
  PrefsWrite Write(std::string_view key, std::string_view text);

  // The store's warning while it keeps the run's values in memory; else empty.
  static std::string StoreWarning();

 private:
  std::vector<PrefsRow> _rows;
};

}  // namespace kb::devtools
