#pragma once
// A headless game whose four analytics services record in memory.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine.h"
#include "platform/services/analytics/recorder.h"
#include "support/headless_game.h"

namespace kb::test {

using analytics::Json;
using analytics::Service;

class AnalyticsTest : public ::testing::Test {
 protected:
  // A new object carrying one component of type T (its Awake has run).
  template <class T>
  T& Spawn(const std::string& name) {
    return GameObject::Create(name).AddComponent<T>();
  }

  // Each call of one operation as compact JSON text, in order.
  std::vector<std::string> Dumps(Service service, const std::string& operation) const {
    std::vector<std::string> out;
    for (const Json& call : rec.Calls(service, operation)) out.push_back(call.dump());
    return out;
  }
  std::vector<std::string> CustomEvents() const { return Dumps(Service::EventAnalytics, "custom_event"); }

  analytics::Recorder rec;  // first: the game's services go to it, and it outlives the game
  HeadlessGame game;
};

}  // namespace kb::test
