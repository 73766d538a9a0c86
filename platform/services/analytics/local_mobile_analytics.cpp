/*
 * Converts dependency statuses to and from their names, and records mobile-analytics calls. For
 * events, BeginEvent opens the call in the thread's JsonLine, LogEvent adds any parameters, and
 * Submit closes and records it, then throws if the name was empty. The other calls are built as
 * Json objects. The dependency check answers through a task, which holds its own copies of what it
 * needs.
 */
#include "platform/services/analytics/local_mobile_analytics.h"

#include <array>
#include <exception>
#include <utility>

#include "platform/engine/log.h"
#include "platform/tasks.h"

namespace kb {

namespace {
// Read in both directions, so the names must differ from one another. The size must match the
// entries: an unfilled one would hold a null name, which ParseDependencyStatus would compare as
// text.
constexpr std::array<std::pair<DependencyStatus, const char*>, 8> kStatusNames{{
    {DependencyStatus::Available, "Available"},
    {DependencyStatus::UnavailableDisabled, "UnavailableDisabled"},
    {DependencyStatus::UnavailableInvalid, "UnavailableInvalid"},
    {DependencyStatus::UnavailableMissing, "UnavailableMissing"},
    {DependencyStatus::UnavailablePermission, "UnavailablePermission"},
    {DependencyStatus::UnavailableUpdaterequired, "UnavailableUpdaterequired"},
    {DependencyStatus::UnavailableUpdating, "UnavailableUpdating"},
    {DependencyStatus::UnavailableOther, "UnavailableOther"},
}};
}  // namespace

const char* ToString(DependencyStatus status) {
  for (const auto& [s, name] : kStatusNames)
    if (s == status) return name;
  return "UnavailableOther";
}

// Matches the exact spelling, case included; on failure it leaves status untouched.
bool ParseDependencyStatus(std::string_view name, DependencyStatus& status) {
  for (const auto& [s, n] : kStatusNames)
    if (name == n) {
      status = s;
      return true;
    }
  return false;
}

}  // namespace kb

namespace kb::analytics {

LocalMobileAnalytics::LocalMobileAnalytics(std::shared_ptr<CallLog> log, MobileAnalyticsSettings settings)
    : _log(std::move(log)), _status(DependencyStatus::Available) {
  DependencyStatus status = DependencyStatus::Available;
  // A name not in the table is ignored, which leaves the status Available.
  if (ParseDependencyStatus(settings.dependencyStatus, status)) _status = status;
}

void LocalMobileAnalytics::CheckAndFixDependenciesAsync(std::function<void(DependencyStatus)> done) {
  _log->Append(NewCall("check_and_fix_dependencies_async"));
  // The continuation keeps only the call log, so it may outlive this service.
  Tasks::Run([log = _log, status = _status.load(), done = std::move(done)] {
    // The status was copied when the check was requested, so a later SetDependencyStatus does not
    // alter this answer.
    Json call = NewCall("dependency_check_completed");
    call["status"] = ToString(status);
    log->Append(call);
    // The completion is already recorded here, so it stays in the log even when the continuation
    // throws.
    try {
      if (done) done(status);
    } catch (const std::exception& e) {
      Log::Error(std::string("mobile analytics: the dependency check's continuation failed: ") + e.what());
    }
  });
}

void LocalMobileAnalytics::DefaultInstance() {
  _log->Append(NewCall("default_instance"));
}

void LocalMobileAnalytics::SetAnalyticsCollectionEnabled(bool enabled) {
  Json call = NewCall("set_analytics_collection_enabled");
  call["enabled"] = enabled;
  _log->Append(call);
}

void LocalMobileAnalytics::SetUserProperty(const std::string& name, const std::string& value) {
  Json call = NewCall("set_user_property");
  call["name"] = name;
  call["value"] = value;
  _log->Append(call);
}

// Ends the event's call and records it, or records its rejection and throws.
void LocalMobileAnalytics::Submit(const std::string& name, JsonLine& line) {
  const bool rejected = name.empty();
  if (rejected) line.Key("rejected").String("event name is empty");
  line.End();
  // Appended before the throw, so a rejected event also leaves its line, with the parameters it
  // was given and the reason last.
  _log->AppendLine(line.text());
  if (rejected) throw MobileAnalyticsError("event name is empty");
}

namespace {

// Returns with the call's object still open; nothing else on this thread may begin a ThreadLine
// until Submit has recorded it.
JsonLine& BeginEvent(const std::string& name) {
  JsonLine& line = ThreadLine();
  BeginCall(line, "log_event");
  line.Key("name").String(name);
  return line;
}

}  // namespace

void LocalMobileAnalytics::LogEvent(const std::string& name) {
  Submit(name, BeginEvent(name));
}

void LocalMobileAnalytics::LogEvent(const std::string& name, const std::string& parameterName,
                                    int64_t value) {
  JsonLine& line = BeginEvent(name);
  line.Key("parameters").BeginObject();
  line.Key(parameterName).Integer(value);
  line.EndObject();
  Submit(name, line);
}

void LocalMobileAnalytics::LogEvent(const std::string& name, const std::string& parameterName, double value) {
  JsonLine& line = BeginEvent(name);
  line.Key("parameters").BeginObject();
  line.Key(parameterName).Number(value);
  line.EndObject();
  Submit(name, line);
}

void LocalMobileAnalytics::LogEvent(const std::string& name,
                                    const std::vector<MobileAnalyticsParameter>& parameters) {
  JsonLine& line = BeginEvent(name);
  line.Key("parameters").BeginObject();
  WriteMembers(
      line, parameters, [](const MobileAnalyticsParameter& p) -> const std::string& { return p.name; },
      [](JsonLine& out, const MobileAnalyticsParameter& p) {
        // Integers and doubles stay distinct in the text: an integer 2 is written 2, a double 2.0
        // is written 2.0.
        if (const auto* text = std::get_if<std::string>(&p.value))
          out.String(*text);
        else if (const auto* integer = std::get_if<int64_t>(&p.value))
          out.Integer(*integer);
        else
          out.Number(std::get<double>(p.value));
      });
  line.EndObject();
  Submit(name, line);
}

}  // namespace kb::analytics
