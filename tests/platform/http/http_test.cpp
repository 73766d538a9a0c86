// The HTTP client against real servers on 127.0.0.1, driven by the real engine loop.
#include "platform/http.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "support/headless_game.h"
#include "support/local_http_server.h"

namespace kb::test {
namespace {

// Frames that move no engine time, until the answer is in or ten wall seconds have passed: the
// time-out (engine time) cannot fire while a real answer is on its way.
bool WaitForAnswer(HeadlessGame& game, const Task<HttpResponse>& task) {
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!task.IsCompleted() && std::chrono::steady_clock::now() < giveUp) {
    game.StepFrames(1, 0.0f);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return task.IsCompleted();
}

HttpResponse Answer(Task<HttpResponse> task) {
  HttpResponse out;
  task.OnComplete([&out](const HttpResponse& r) { out = r; });
  return out;
}

TEST(Http, SuccessIsA2xxStatusAndCarriesTheBody) {
  HeadlessGame game;
  LocalHttpServer server;
  auto task = Http::Get(server.Url("/page"), 10.0f);
  EXPECT_FALSE(task.IsCompleted()) << "the answer never arrives inside the call";
  ASSERT_TRUE(WaitForAnswer(game, task));
  const HttpResponse r = Answer(task);
  EXPECT_TRUE(r.success);
  EXPECT_EQ(r.status, 200);
  EXPECT_EQ(r.body, "status 200");
  EXPECT_EQ(r.error, "");
}

TEST(Http, AnErrorStatusIsAFailureWithItsStatus) {
  HeadlessGame game;
  LocalHttpServer server;
  server.status = 500;
  auto task = Http::Get(server.Url(), 10.0f);
  ASSERT_TRUE(WaitForAnswer(game, task));
  const HttpResponse r = Answer(task);
  EXPECT_FALSE(r.success);
  EXPECT_EQ(r.status, 500);
  EXPECT_EQ(r.error, "HTTP 500");
}

TEST(Http, AResetConnectionIsAFailureWithoutStatus) {
  HeadlessGame game;
  BrokenServer server(BrokenServer::Mode::ResetConnection);
  auto task = Http::Get(server.Url(), 10.0f);
  ASSERT_TRUE(WaitForAnswer(game, task));
  const HttpResponse r = Answer(task);
  EXPECT_FALSE(r.success);
  EXPECT_EQ(r.status, 0);
  EXPECT_FALSE(r.error.empty());
}

TEST(Http, NothingListeningIsAFailure) {
  HeadlessGame game;
  std::string url;
  {
    LocalHttpServer gone;
    url = gone.Url();
  }
  auto task = Http::Get(url, 10.0f);
  ASSERT_TRUE(WaitForAnswer(game, task));
  EXPECT_FALSE(Answer(task).success);
}

// The time-out runs on the engine's clock: the same frame on every run, however fast the frames go.
TEST(Http, AServerThatNeverAnswersTimesOutOnTheEnginesClock) {
  HeadlessGame game;
  BrokenServer server(BrokenServer::Mode::NeverAnswer);
  auto task = Http::Get(server.Url(), 2.0f);
  game.StepRealSeconds(1.9f);
  EXPECT_FALSE(task.IsCompleted());
  game.StepRealSeconds(0.2f);
  ASSERT_TRUE(task.IsCompleted());
  const HttpResponse r = Answer(task);
  EXPECT_FALSE(r.success);
  EXPECT_EQ(r.error, "timed out");
}

TEST(Http, AStandInAnswersItsAddressesAfterItsLatencyAndPassesTheRestOn) {
  HeadlessGame game;
  LocalHttpServer server;
  Http::SetStandIn([](const std::string& url) -> std::optional<HttpStandInAnswer> {
    if (url != "https://connectivity.invalid/") return std::nullopt;
    HttpStandInAnswer answer;
    answer.response.success = true;
    answer.response.status = 204;
    answer.latencySeconds = 0.5f;
    return answer;
  });
  auto standIn = Http::Get("https://connectivity.invalid/", 10.0f);
  auto real = Http::Get(server.Url(), 10.0f);
  ASSERT_TRUE(WaitForAnswer(game, real));
  EXPECT_EQ(server.requests, 1);
  EXPECT_FALSE(standIn.IsCompleted()) << "no engine time has passed yet";
  game.StepRealSeconds(0.45f);
  EXPECT_FALSE(standIn.IsCompleted());
  game.StepRealSeconds(0.1f);
  ASSERT_TRUE(standIn.IsCompleted());
  EXPECT_EQ(Answer(standIn).status, 204);
  Http::SetStandIn(nullptr);
}

// A request repeated through one task: each answer arrives once, in its turn, and the time-out
// of an earlier request (still pending when its answer came) never answers a later one.
TEST(Http, OneTaskCarriesRepeatedRequestsEachAnsweredInItsTurn) {
  HeadlessGame game;
  LocalHttpServer server;
  BrokenServer silent(BrokenServer::Mode::NeverAnswer);
  int standInStatus = 204;
  Http::SetStandIn([&standInStatus](const std::string& url) -> std::optional<HttpStandInAnswer> {
    if (url != "https://connectivity.invalid/") return std::nullopt;
    HttpStandInAnswer answer;
    answer.response.success = true;
    answer.response.status = standInStatus;
    answer.latencySeconds = 0.5f;
    return answer;
  });
  Task<HttpResponse> check;
  for (int status : {204, 200}) {
    standInStatus = status;
    Http::Get("https://connectivity.invalid/", 10.0f, check);
    EXPECT_FALSE(check.IsCompleted()) << "a renewed task still held the previous answer";
    game.StepRealSeconds(0.55f);
    ASSERT_TRUE(check.IsCompleted());
    EXPECT_EQ(Answer(check).status, status);
  }

  Http::Get(server.Url(), 2.0f, check);
  ASSERT_TRUE(WaitForAnswer(game, check));
  EXPECT_TRUE(Answer(check).success);
  Http::Get(silent.Url(), 5.0f, check);
  game.StepRealSeconds(2.5f);
  EXPECT_FALSE(check.IsCompleted()) << "the first request's time-out answered the second";
  game.StepRealSeconds(3.0f);
  ASSERT_TRUE(check.IsCompleted());
  EXPECT_EQ(Answer(check).error, "timed out");
  Http::SetStandIn(nullptr);
}

// A stand-in of one engine run is gone in the next, and a hung transfer does not hold up the end.
TEST(Http, TheEndOfARunDropsTheStandInAndHungTransfers) {
  BrokenServer silent(BrokenServer::Mode::NeverAnswer);
  LocalHttpServer server;
  {
    HeadlessGame first;
    Http::SetStandIn(
        [](const std::string&) { return std::optional<HttpStandInAnswer>(HttpStandInAnswer{}); });
    auto hung = Http::Get(silent.Url(), 0.0f);
    first.StepFrames(3);
  }
  HeadlessGame second;
  auto task = Http::Get(server.Url(), 10.0f);
  ASSERT_TRUE(WaitForAnswer(second, task));
  EXPECT_TRUE(Answer(task).success) << "the first run's stand-in answered in the second";
  EXPECT_EQ(server.requests, 1);
}

}  // namespace
}  // namespace kb::test
