// Particle effects and sounds in the real engine loop: what was asked, and the particles the
// window would draw from it.
#include "platform/effects.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/engine.h"
#include "support/headless_game.h"

namespace kb::test {
namespace {

// An effect turned to face world +x, away from the origin, so that a particle's offset, cone angle
// and speed can be checked against known values.
class ParticleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    GameObject& go = GameObject::Create("Flash");
    go.transform().SetPosition({1, 2, 3});
    go.transform().SetRotation(Quaternion::Euler(0, 90, 0));  // forward is world +x
    effect = &go.AddComponent<ParticleSystem>();
    effect->burstCount = 12;
    effect->startLifetime = 0.5f;
    effect->duration = 0.1f;
    effect->coneAngle = 20;
    effect->startSpeed = 4;
  }
  // Positions follow the object's transform at the time of the call, so a test can move the effect
  // and ask again without running a frame.
  std::vector<Particle> Particles() const {
    std::vector<Particle> out;
    effect->ForEachParticle([&](const Particle& p) { out.push_back(p); });
    return out;
  }

  HeadlessGame game;
  ParticleSystem* effect = nullptr;
};

TEST_F(ParticleTest, ABurstLeavesAlongForwardWithinTheConeAndIsGoneAfterItsLifetime) {
  EXPECT_FALSE(effect->isPlaying());
  EXPECT_EQ(effect->liveParticleCount(), 0);
  effect->Play();
  // At 0.25 s the 0.1 s duration is over but the 0.5 s lifetime is not, so the effect still counts
  // as playing while its particles live.
  game.StepSeconds(0.25f);
  ASSERT_TRUE(effect->isPlaying());
  const auto particles = Particles();
  ASSERT_EQ(particles.size(), 12u);
  for (const Particle& p : particles) {
    const Vector3 out = p.position - Vector3(1, 2, 3);
    // Rounding can push the ratio just past 1, where acos gives NaN, so it is clamped first.
    const float angle = std::acos(std::clamp(out.x / out.magnitude(), -1.0f, 1.0f)) * Mathf::Rad2Deg;
    EXPECT_LE(angle, 20.01f);
    // 0.7 to 1 of the speed, for about a quarter second.
    EXPECT_GT(out.magnitude(), 4 * 0.7f * 0.2f);
    // After 0.25 s the slowest particle is about 2.8 * 0.25 = 0.7 out and the fastest 4 * 0.25 =
    // 1. The limits of 0.56 and 1.2 leave room for frame timing.
    EXPECT_LT(out.magnitude(), 4 * 0.3f);
    EXPECT_GT(p.size, effect->endSize);
    EXPECT_LT(p.size, effect->startSize);
    EXPECT_LT(p.color.a, 1.0f) << "fading";
  }
  game.StepSeconds(0.4f);
  EXPECT_FALSE(effect->isPlaying());
  EXPECT_TRUE(Particles().empty());
}

TEST_F(ParticleTest, StoppingALoopEndsEmissionButParticlesOutLiveOn) {
  effect->looping = true;
  // No burst, so the count comes from the rate alone.
  effect->burstCount = 0;
  effect->rateOverTime = 100;
  effect->Play();
  game.StepSeconds(1.0f);
  EXPECT_TRUE(effect->isEmitting());
  const int streaming = effect->liveParticleCount();
  EXPECT_NEAR(streaming, 50, 2) << "half a second of lifetime at 100 per second";
  effect->Stop();
  // Particles older than 0.5 s are gone by now and none replace them, which leaves about 30 of the
  // 50. A further 0.4 s outlasts the youngest.
  game.StepSeconds(0.2f);
  EXPECT_FALSE(effect->isEmitting());
  EXPECT_TRUE(effect->isPlaying());
  EXPECT_LT(effect->liveParticleCount(), streaming);
  EXPECT_GT(effect->liveParticleCount(), 0);
  game.StepSeconds(0.4f);
  EXPECT_FALSE(effect->isPlaying());
  EXPECT_EQ(effect->stopCount(), 1);
}

// Effects live in game time: at half speed a burst lasts twice as many frames.
TEST_F(ParticleTest, SlowMotionStretchesAnEffect) {
  Time::SetTimeScale(0.5f);
  effect->Play();
  game.StepFrames(50);  // 0.83 real seconds, 0.42 game seconds
  EXPECT_TRUE(effect->isPlaying());
  // 75 frames are 1.25 real seconds but 0.625 game seconds, past the 0.5 s lifetime.
  game.StepFrames(25);
  EXPECT_FALSE(effect->isPlaying());
}

TEST_F(ParticleTest, RequestsAreRecordedAndPlayOnAwakePlaysAtEveryActivation) {
  // Hiding the effect doesn't stop requests from being counted.
  effect->SetVisible(false);
  EXPECT_FALSE(effect->visible());
  effect->Play();
  effect->Play();
  EXPECT_EQ(effect->playCount(), 2);

  GameObject& other = GameObject::Create("Dust");
  auto& dust = other.AddComponent<ParticleSystem>();
  dust.playOnAwake = true;
  other.SetActive(false);
  // Read just before activation, so that only the play caused by switching the object on is
  // measured.
  const int before = dust.playCount();
  other.SetActive(true);
  EXPECT_EQ(dust.playCount(), before + 1);
  EXPECT_TRUE(dust.isPlaying());
}

TEST_F(ParticleTest, ParticlesFollowTheObjectUnlessSimulatedInTheWorld) {
  effect->Play();
  game.StepSeconds(0.1f);
  const Vector3 before = Particles().front().position;
  effect->transform().SetPosition({1, 12, 3});
  EXPECT_NEAR(Particles().front().position.y - before.y, 10, 1e-3f);
  // The same particles, asked for again with no frame between, are back where they were before the
  // object moved by 10.
  effect->simulateInWorld = true;
  EXPECT_NEAR(Particles().front().position.y, before.y, 1e-3f);
}

TEST(AudioSourceTest, PlayIsCountedAndLastsItsClipInRealTime) {
  HeadlessGame game;
  auto& sound = GameObject::Create("Gun").AddComponent<AudioSource>();
  sound.clipLength = 0.2f;
  EXPECT_FALSE(sound.isPlaying());
  sound.Play();
  EXPECT_EQ(sound.playCount(), 1);
  Time::SetTimeScale(0.1f);  // sound does not slow down
  game.StepFrames(6);
  EXPECT_TRUE(sound.isPlaying());
  // 6 frames are 0.1 s and 13 are about 0.22 s, either side of the 0.2 s clip. In slowed game time
  // only about 0.02 s would have passed, and the sound would still be playing.
  game.StepFrames(7);
  EXPECT_FALSE(sound.isPlaying());
  sound.Play();
  sound.Stop();
  EXPECT_FALSE(sound.isPlaying());
  EXPECT_EQ(sound.playCount(), 2);
}

}  // namespace
}  // namespace kb::test
