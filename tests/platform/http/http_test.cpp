// The HTTP client against real servers on 127.0.0.1, driven by the real engine loop.
#include "platform/http.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <ostream>
#include <string>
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

namespace kb::test {
namespace {

// Only https:// anywhere, or plain http:// to this machine, is asked; redirects are followed only
// where the first address could have gone. Two real servers: `home` on 127.0.0.1, where every
// case starts, and `elsewhere` on 127.0.0.2 (or another port of 127.0.0.1), which no case may
// reach.
struct AddressCase {
  const char* name;
  // The address asked, from the two servers' own addresses; redirects are set up here too.
  std::function<std::string(LocalHttpServer& home, LocalHttpServer& elsewhere)> setUp;
  bool success;
  int status;
  const char* error;  // the start of the error text
  int homeRequests;
};

void PrintTo(const AddressCase& c, std::ostream* os) {
  *os << c.name;
}

class HttpAddresses : public ::testing::TestWithParam<AddressCase> {};

TEST_P(HttpAddresses, OnlyAllowedAddressesAreAskedAndRedirectsStayWithinTheRule) {
  const AddressCase& c = GetParam();
  HeadlessGame game;
  LocalHttpServer home;
  LocalHttpServer otherHost("127.0.0.2");
  LocalHttpServer otherPort;
  LocalHttpServer& elsewhere = otherHost.listening() ? otherHost : otherPort;
  const std::string url = c.setUp(home, elsewhere);
  auto task = Http::Get(url, 10.0f);
  ASSERT_TRUE(WaitForAnswer(game, task)) << url;
  const HttpResponse r = Answer(task);
  EXPECT_EQ(r.success, c.success) << url << ": " << r.error;
  EXPECT_EQ(r.status, c.status) << url;
  EXPECT_EQ(r.error.rfind(c.error, 0), 0u) << url << ": " << r.error;
  EXPECT_EQ(home.requests, c.homeRequests) << url;
  EXPECT_EQ(otherHost.requests + otherPort.requests, 0) << url << ": a request left the allowed address";
}

std::string Port(const LocalHttpServer& s) {
  return std::to_string(s.port());
}

INSTANTIATE_TEST_SUITE_P(
    Http, HttpAddresses,
    ::testing::Values(
        AddressCase{"PlainHttpHome", [](auto& home, auto&) { return home.Url("/page"); }, true, 200, "", 1},
        AddressCase{"UserInfoInFrontOfAnotherHost",
                    [](auto& home, auto& elsewhere) {
                      // libcurl takes "127.0.0.1:<port>" as a user name and its password.
                      return "http://127.0.0.1:" + Port(home) + "@" + elsewhere.Url().substr(7);
                    },
                    false, 0, "refused address: carries user info", 0},
        AddressCase{"PlainHttpToAnotherLoopbackAddress",
                    [](auto&, auto&) { return std::string("http://127.0.0.2:8080/"); }, false, 0,
                    "refused address: expected an https:// address, or http:// to this machine", 0},
        AddressCase{"PortAboveTheRange", [](auto&, auto&) { return std::string("http://127.0.0.1:99999/"); },
                    false, 0, "refused address: its port is not a number from 1 to 65535", 0},
        AddressCase{"PortZero", [](auto&, auto&) { return std::string("http://127.0.0.1:0/"); }, false, 0,
                    "refused address: its port is not a number from 1 to 65535", 0},
        AddressCase{"Spaces", [](auto& home, auto&) { return home.Url("/a b"); }, false, 0,
                    "refused address: contains spaces", 0},
        AddressCase{"RedirectWithinTheOrigin",
                    [](auto& home, auto&) {
                      home.RedirectTo(home.Url("/final"), "/start");
                      return home.Url("/start");
                    },
                    true, 200, "", 2},
        AddressCase{"RedirectToAnotherOrigin",
                    [](auto& home, auto& elsewhere) {
                      home.RedirectTo(elsewhere.Url("/final"));
                      return home.Url("/start");
                    },
                    false, 302, "HTTP 302, redirect not followed", 1},
        AddressCase{"RedirectToTheIpv6Loopback",
                    [](auto& home, auto&) {
                      home.RedirectTo("http://[::1]:" + Port(home) + "/final");
                      return home.Url("/start");
                    },
                    false, 302, "HTTP 302, redirect not followed: plain http may not leave", 1},
        AddressCase{"RedirectWithUserInfo",
                    [](auto& home, auto& elsewhere) {
                      home.RedirectTo("http://127.0.0.1:" + Port(home) + "@" + elsewhere.Url().substr(7));
                      return home.Url("/start");
                    },
                    false, 302, "HTTP 302, redirect not followed: its address is refused: carries user info",
                    1},
        AddressCase{"RedirectLoop",
                    [](auto& home, auto&) {
                      home.RedirectTo(home.Url("/again"));
                      return home.Url("/start");
                    },
                    false, 302, "HTTP 302, redirect not followed: more than 5 redirects", 6}),
    [](const auto& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace kb::test
