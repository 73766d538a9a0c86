#pragma once
// The mobile-analytics service: dependency check, collection switch, events with parameters,
// user properties. Safe to call from any thread: the dependency check completes on a worker.
//
// MobileAnalyticsService::Get() is a test's override when one is set, otherwise the local
// stand-in, which appends every call to <data folder>/analytics/mobile_analytics.jsonl.
#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace kb {

enum class DependencyStatus {
  Available,
  UnavailableDisabled,
  UnavailableInvalid,
  UnavailableMissing,
  UnavailablePermission,
  UnavailableUpdaterequired,
  UnavailableUpdating,
  UnavailableOther,
};
const char* ToString(DependencyStatus status);
// Parses a status name; false if there is none of that name.
bool ParseDependencyStatus(std::string_view name, DependencyStatus& status);

// The service's predefined event, parameter and user-property names.
namespace mobile_analytics {
inline constexpr const char* kEventLogin = "login";
inline constexpr const char* kEventLevelUp = "level_up";
inline constexpr const char* kEventLevelStart = "level_start";
inline constexpr const char* kEventLevelEnd = "level_end";
inline constexpr const char* kParameterLevel = "level";
inline constexpr const char* kUserPropertySignUpMethod = "sign_up_method";
}  // namespace mobile_analytics

// One named event parameter: text, integer or double-precision value.
struct MobileAnalyticsParameter {
  std::string name;
  std::variant<std::string, int64_t, double> value;
};

// What the service raises when it rejects a call.
class MobileAnalyticsError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class MobileAnalyticsService {
 public:
  virtual ~MobileAnalyticsService() = default;

  static MobileAnalyticsService& Get();
  static std::shared_ptr<MobileAnalyticsService> Shared();
  static void Override(std::shared_ptr<MobileAnalyticsService> service);

  // Checks (and fixes) the service's dependencies; `done` runs later, on a worker thread.
  virtual void CheckAndFixDependenciesAsync(std::function<void(DependencyStatus)> done) = 0;
  // Obtains the default application instance.
  virtual void DefaultInstance() = 0;
  virtual void SetAnalyticsCollectionEnabled(bool enabled) = 0;
  virtual void SetUserProperty(const std::string& name, const std::string& value) = 0;
  // Event logging; throws MobileAnalyticsError when the service rejects the event.
  virtual void LogEvent(const std::string& name) = 0;
  virtual void LogEvent(const std::string& name, const std::string& parameterName, int64_t value) = 0;
  virtual void LogEvent(const std::string& name, const std::string& parameterName, double value) = 0;
  virtual void LogEvent(const std::string& name, const std::vector<MobileAnalyticsParameter>& parameters) = 0;
};

}  // namespace kb
