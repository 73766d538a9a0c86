// Poses that once held the gun while the player kept tapping, each saved as a small scene beside
// this file: the shipped gun, the shipped collision rules, and what was around it. Tapping as a
// player would, the gun gets away along the course within five game seconds.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "gun_fixture.h"

namespace kb::test {
namespace {

constexpr float kAwayAlongTheCourse = 0.5f;  // metres from where the gun came to rest
constexpr float kTappingSeconds = 5.0f;      // game seconds
constexpr int kFramesBetweenTaps = 8;

std::filesystem::path PosePath(const std::string& name) {
  return std::filesystem::path(__FILE__).parent_path() / "data" / (name + ".json");
}

Vector3 Vec(const nlohmann::json& v, Vector3 otherwise = {}) {
  if (!v.is_array() || v.size() != 3) return otherwise;
  return {v[0].get<float>(), v[1].get<float>(), v[2].get<float>()};
}

class PinnedGun : public GunTest, public ::testing::WithParamInterface<const char*> {
 protected:
  // Builds what the pose file lists and puts the gun in it, free to fall.
  ::testing::AssertionResult BuildPose(const std::string& name) {
    std::ifstream in(PosePath(name));
    const nlohmann::json pose = nlohmann::json::parse(in, nullptr, false);
    if (pose.is_discarded() || !pose.contains("gun")) return ::testing::AssertionFailure() << PosePath(name);
    for (const nlohmann::json& o : pose.value("objects", nlohmann::json::array())) {
      const Vector3 position = Vec(o["position"]);
      const Quaternion rotation = Quaternion::Euler(Vec(o.value("rotation", nlohmann::json())));
      GameObject* made = nullptr;
      if (o.contains("template")) {
        LoadResult result;
        GameObject* original = game.engine().assets().LoadTemplate(o["template"].get<std::string>(), &result);
        if (!original) return ::testing::AssertionFailure() << result.error;
        made = &Instantiate(*original, position, rotation);
      } else {
        made = &GameObject::Create(o.value("name", "Object"));
        made->transform().SetPositionAndRotation(position, rotation);
        made->SetLayer(o.value("layer", 0));
        if (o.contains("tag")) made->SetTag(o["tag"].get<std::string>());
        made->AddComponent<BoxCollider>().SetSize(Vec(o["box"], Vector3::one()));
        if (o.contains("mass")) made->AddComponent<Rigidbody>().SetMass(o["mass"].get<float>());
      }
      made->transform().SetLocalScale(Vec(o.value("scale", nlohmann::json()), Vector3::one()));
    }
    Rigidbody& rb = body();
    rb.SetIsKinematic(false);
    gun().gunTr->SetPositionAndRotation(Vec(pose["gun"]["position"]),
                                        Quaternion::Euler(Vec(pose["gun"]["rotation"])));
    rb.SetVelocity({});
    rb.SetAngularVelocity({});
    return ::testing::AssertionSuccess();
  }
};

TEST_P(PinnedGun, TapsGetTheGunAwayAlongTheCourse) {
  StartScene();
  Play();
  game.StepFrames(1);
  ASSERT_TRUE(BuildPose(GetParam()));
  game.StepSeconds(1.0f);  // it comes to rest in the pose
  const float restingZ = gun().gunTr->position().z;
  const double tapsFrom = Time::time();
  float farthest = 0;
  int frames = 0;
  while (Time::time() - tapsFrom < kTappingSeconds && farthest <= kAwayAlongTheCourse) {
    if (frames % kFramesBetweenTaps == 0) Press();
    if (frames % kFramesBetweenTaps == 1) Release();
    game.StepFrames(1);
    ++frames;
    farthest = std::max(farthest, std::fabs(gun().gunTr->position().z - restingZ));
  }
  Release();
  EXPECT_GT(farthest, kAwayAlongTheCourse)
      << "still held after " << Time::time() - tapsFrom << " game s of taps; the gun is at y "
      << gun().gunTr->position().y << ", z " << gun().gunTr->position().z << ", its barrel at "
      << gun().lastRecoil().theta << " degrees";
}

INSTANTIATE_TEST_SUITE_P(Poses, PinnedGun,
                         ::testing::Values("pinned_by_crate", "standing_on_muzzle", "upright_at_tower"),
                         [](const ::testing::TestParamInfo<const char*>& p) { return std::string(p.param); });

}  // namespace
}  // namespace kb::test
