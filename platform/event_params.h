#pragma once
// Parameters of an analytics event: text keys to values (32-bit integer, 32-bit float, text or
// no value), kept in the order the sender added them.
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace kb {

using EventValue = std::variant<std::monostate, int, float, std::string>;

class EventParams {
 public:
  using Entry = std::pair<std::string, EventValue>;

  EventParams() = default;
  EventParams(std::initializer_list<Entry> entries) : _entries(entries) {}

  // Sets the value of a key, keeping the key's first position.
  EventParams& Set(std::string key, EventValue value) {
    for (auto& e : _entries)
      if (e.first == key) {
        e.second = std::move(value);
        return *this;
      }
    _entries.emplace_back(std::move(key), std::move(value));
    return *this;
  }
  const std::vector<Entry>& entries() const { return _entries; }
  bool empty() const { return _entries.empty(); }
  size_t size() const { return _entries.size(); }
  auto begin() const { return _entries.begin(); }
  auto end() const { return _entries.end(); }

 private:
  std::vector<Entry> _entries;
};

}  // namespace kb
