// Small files that would build without end: the objects one file may build and the blocks of a
// level are bounded, and going past a bound fails the load with the file and the place.
#include <gtest/gtest.h>

#include <string>

#include "loader_fixture.h"

namespace kb::loadertest {
namespace {

class Limits : public LoaderTest {
 protected:
  void SetUp() override {
    LoaderTest::SetUp();
    Write("scenes/base.json", R"({"objects": [{"name": "Base"}]})");
  }
};

std::string Objects(int count) {
  std::string list;
  for (int i = 0; i < count; ++i) list += std::string(i ? "," : "") + "{}";
  return list;
}

TEST_F(Limits, TemplatesThatEachHoldTwoOfTheNextStopAtTheObjectBound) {
  // t1 holds two t2, each holding two t3, ...: t1 alone would be two million objects.
  constexpr int kTemplates = 21;
  for (int i = 1; i < kTemplates; ++i) {
    const std::string next = R"({"template": "templates/t)" + std::to_string(i + 1) + R"(.json"})";
    Write("templates/t" + std::to_string(i) + ".json",
          R"({"root": {"children": [)" + next + "," + next + "]}}");
  }
  Write("templates/t21.json", R"({"root": {}})");
  Write("scenes/fan.json", R"({"objects": [{"template": "templates/t1.json"}]})");
  Start();
  ASSERT_TRUE(engine->LoadSceneFileNow("scenes/base.json").ok());
  // t7 holds 32,767 objects; its second copy would take t6 past 50,000.
  EXPECT_EQ(engine->LoadSceneFileNow("scenes/fan.json").error,
            "assets/templates/t6.json: /root/children/1/template: more than 50000 objects in one file "
            "(templates/t7.json adds 32767 to the 32768 already built)"
            " (from assets/templates/t5.json: /root/children/0/template)"
            " (from assets/templates/t4.json: /root/children/0/template)"
            " (from assets/templates/t3.json: /root/children/0/template)"
            " (from assets/templates/t2.json: /root/children/0/template)"
            " (from assets/templates/t1.json: /root/children/0/template)"
            " (from assets/scenes/fan.json: /objects/0/template)");
  EXPECT_EQ(engine->activeScene().rootObjects()[0]->name(), "Base") << "the running scene stays";
}

TEST_F(Limits, ASceneFileOfMoreObjectsThanTheBoundFailsAtTheFirstOneTooMany) {
  Write("scenes/crowd.json", R"({"objects": [)" + Objects(50001) + "]}");
  Write("scenes/full.json", R"({"objects": [)" + Objects(50000) + "]}");
  Start();
  EXPECT_EQ(
      engine->LoadSceneFileNow("scenes/crowd.json").error,
      "assets/scenes/crowd.json: /objects/50000: more than 50000 objects in one file (this object adds 1 "
      "to the 50000 already built)");
  EXPECT_TRUE(engine->LoadSceneFileNow("scenes/full.json").ok()) << "exactly the bound loads";
}

std::string LevelOf(int blocks) {
  std::string kinds;
  for (int i = 0; i < blocks; ++i) kinds += std::string(i ? "," : "") + R"("EB1_L2_H1")";
  return R"({"type": "LevelsData_SO", "levels": [{"levelNumber": 1, "blockTypes": []}, {"levelNumber": 2, )"
         R"("blockTypes": [)" +
         kinds + "]}]}";
}

TEST_F(Limits, ALevelOfMoreBlocksThanTheBoundFailsItsCatalogue) {
  Write("data/long.json", LevelOf(1001));
  Write("data/longest.json", LevelOf(1000));
  Start();
  LoadResult result;
  EXPECT_EQ(engine->assets().LoadDataAsset("data/long.json", &result), nullptr);
  EXPECT_EQ(result.error,
            "assets/data/long.json: /levels/1/blockTypes: 1001 entries, more than the 1000 allowed");
  EXPECT_NE(engine->assets().LoadDataAsset("data/longest.json", &result), nullptr) << result.error;
}

}  // namespace
}  // namespace kb::loadertest
