#pragma once
// For tests: while it lives, the four analytics services are stand-ins that keep every call in
// memory, in order, in the same form the files hold (without the time).
//
//   kb::analytics::Recorder rec;
//   ... run the game ...
//   EXPECT_EQ(rec.Calls(kb::analytics::Service::EventAnalytics, "custom_event"), ...);
#include <memory>
#include <string>
#include <vector>

#include "platform/services/analytics/call_log.h"
#include "platform/services/analytics/local_attribution.h"
#include "platform/services/analytics/local_event_analytics.h"
#include "platform/services/analytics/local_game_analytics.h"
#include "platform/services/analytics/local_mobile_analytics.h"

namespace kb::analytics {

enum class Service { GameAnalytics, EventAnalytics, MobileAnalytics, Attribution };

class Recorder {
 public:
  Recorder();
  ~Recorder();
  Recorder(const Recorder&) = delete;
  Recorder& operator=(const Recorder&) = delete;

  // Every call so far, "time" removed; or only those of one operation.
  std::vector<Json> Calls(Service service) const;
  std::vector<Json> Calls(Service service, const std::string& operation) const;
  void Clear();

  // The stand-ins themselves, to set what the service would answer.
  LocalGameAnalytics& gameAnalytics() { return *_game; }
  LocalMobileAnalytics& mobileAnalytics() { return *_mobile; }

 private:
  std::shared_ptr<MemoryCallLog> _logs[4];
  std::shared_ptr<LocalGameAnalytics> _game;
  std::shared_ptr<LocalEventAnalytics> _event;
  std::shared_ptr<LocalMobileAnalytics> _mobile;
  std::shared_ptr<LocalAttribution> _attribution;
};

}  // namespace kb::analytics
