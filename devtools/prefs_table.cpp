/*
 * Keeps a copy of the preference store's entries as rows and writes typed values back. Write
 * checks the key and the text, stores the number, reads it back to report what became of it, and
 * refreshes the rows.
 */
#include "devtools/prefs_table.h"

#include <charconv>
#include <limits>

#include "game/Prefs.h"
#include "platform/prefs.h"

namespace kb::devtools {

namespace {

// A plain decimal whole number of 32 bits, as a player types one: an optional minus, digits.
bool ReadWholeNumber(std::string_view text, int& value) {
  if (text.empty() || text.front() == '+') return false;
  // from_chars stops at the first character it cannot use, so "12a" yields 12; comparing `end`
  // rejects it. A number beyond 32 bits comes back as an error.
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() && end == text.data() + text.size();
}

// The game's own write of a key whose property changes what it is given.
void WriteAsTheGame(std::string_view key, int value) {
  if (key == AddOns::Prefs::UserCashKey)
    AddOns::Prefs::SetUserCash(value);
  else
    PrefsStore::Instance().SetInt(key, value);
}

}  // namespace

void PrefsTable::Refresh() {
  _rows.clear();
  for (auto& [key, value] : PrefsStore::Instance().Entries()) _rows.push_back({std::move(key), value});
}

PrefsWrite PrefsTable::Write(std::string_view key, std::string_view text) {
  PrefsWrite result;
  if (key.empty()) {
    result.message = "a key cannot be empty";
    return result;
  }
  int value = 0;
  if (!ReadWholeNumber(text, value)) {
    result.message = std::string(key) + ": expected a whole number from " +
                     std::to_string(std::numeric_limits<int>::min()) + " to " +
                     std::to_string(std::numeric_limits<int>::max()) + ", got \"" + std::string(text) + "\"";
    return result;
  }
  WriteAsTheGame(key, value);
  PrefsStore& store = PrefsStore::Instance();
  // Read back because the game's write may alter the value: if -5 were kept as 0, the message
  // would end "stores 0 for -5".
  const int stored = store.GetInt(key, value);
  result.written = true;
  if (!store.persistent())
    result.message =
        "not saved: " + (store.fallbackWarning().empty() ? "the preferences are kept for this run only"
                                                         : store.fallbackWarning());
  else if (stored != value)
    result.message =
        std::string(key) + ": the game stores " + std::to_string(stored) + " for " + std::to_string(value);
  // Comes last because it frees the old rows: a `key` viewing one of them would dangle afterwards.
  Refresh();
  return result;
}

std::string PrefsTable::StoreWarning() {
  const PrefsStore& store = PrefsStore::Instance();
  return store.persistent() ? std::string() : store.fallbackWarning();
}

}  // namespace kb::devtools
