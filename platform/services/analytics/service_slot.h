#pragma once
// The service instance the game reaches: a test's override, else a local stand-in made for the
// current data folder (made again when the data folder changes, e.g. for another engine).
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>

namespace kb::analytics {

template <class Service>
class ServiceSlot {
 public:
  using Factory = std::function<std::shared_ptr<Service>(const std::filesystem::path& dataDir)>;
  explicit ServiceSlot(Factory factory) : _factory(std::move(factory)) {}

  // Compared in place: the game reaches its services at every report, and a copy of the folder
  // would cost an allocation each time.
  std::shared_ptr<Service> Shared(const std::filesystem::path& dataDir) {
    std::lock_guard lock(_mutex);
    if (_override) return _override;
    if (!_local || dataDir != _localDir) {
      _local = _factory(dataDir);
      _localDir = dataDir;
    }
    return _local;
  }
  void Override(std::shared_ptr<Service> service) {
    std::lock_guard lock(_mutex);
    _override = std::move(service);
  }

 private:
  Factory _factory;
  std::mutex _mutex;
  std::shared_ptr<Service> _override, _local;
  std::filesystem::path _localDir;
};

}  // namespace kb::analytics
