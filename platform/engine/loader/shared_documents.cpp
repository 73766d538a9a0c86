// Parsed documents shared by every engine of the process. A new session reads its files again
// but need not parse them again: a document is found by the very text it was parsed from, so
// it cannot be stale (a changed file is a different text) and a session on another assets
// folder gets another folder's document only where the two files say exactly the same.
#include <mutex>
#include <unordered_map>

#include "platform/engine/loader/loader_internal.h"

namespace kb::loader {

namespace {

class SharedDocuments {
 public:
  std::shared_ptr<const Json> Find(const std::string& text) {
    const std::lock_guard<std::mutex> lock(_mutex);
    auto it = _documents.find(text);
    return it == _documents.end() ? nullptr : it->second;
  }

  void Keep(std::string text, std::shared_ptr<const Json> document) {
    const std::lock_guard<std::mutex> lock(_mutex);
    // Many different files (a fuzzer's, a long test run's) would only grow it: past the bound
    // it starts again. Documents still in use stay alive with the engines that use them.
    if (_documents.size() >= kMaxSharedDocuments || _textBytes + text.size() > kMaxSharedTextBytes) {
      _documents.clear();
      _textBytes = 0;
    }
    const size_t bytes = text.size();
    if (_documents.emplace(std::move(text), std::move(document)).second) _textBytes += bytes;
  }

 private:
  std::mutex _mutex;  // engines may run on several threads at once
  std::unordered_map<std::string, std::shared_ptr<const Json>> _documents;
  size_t _textBytes = 0;
};

// Kept to the very end of the process: taking every document apart at exit, when the memory
// goes back whole anyway, is a good part of a short run's time.
SharedDocuments& Shared() {
  static SharedDocuments* const shared = new SharedDocuments;
  return *shared;
}

}  // namespace

std::shared_ptr<const Json> SharedDocument(std::string text, const std::string& file) {
  if (std::shared_ptr<const Json> found = Shared().Find(text)) return found;
  auto document = std::make_shared<const Json>(ParseJson(text, file));
  Shared().Keep(std::move(text), document);  // the file's own text, not a copy of it
  return document;
}

}  // namespace kb::loader
