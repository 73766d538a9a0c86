/*
 * Builds a bare scene by hand, then loads characters and props into it and throws physics objects
 * at them. Place is the common path: the thug and prop helpers only form a template path and pick
 * one component out of the copy it returns. Shoot and GunProbe make plain bodies without gravity
 * and run no frame, so the test has to step the game before anything can be hit or noticed.
 */
#include "enemy_fixture.h"

#include "ui/HapticsManager.h"

namespace kb::test {

void EnemyTest::SetUp() {
  GameObject& pieces = GameObject::Create("BrokenPieces");
  GameObject& session = GameObject::Create("GameManager");
  session.AddComponent<GameManager>().brokenPiecesContainer = pieces.transform();
  GameObject::Create("UI").AddComponent<UIManager>();
  GameObject& ground = GameObject::Create("Ground");
  ground.SetLayer(7);
  // The box is 1 high and centred half a unit down, so its top face lies at y = 0, where
  // characters are placed by default.
  ground.transform().SetPosition({0, -0.5f, 0});
  ground.AddComponent<BoxCollider>().SetSize({40, 1, 80});
  HapticsManager::ClearRequests();
}

int EnemyTest::Problems() {
  int n = 0;
  for (const LogLine& line : game.log().lines())
    n += line.level != LogLevel::Info && line.text.find("no LevelManager") == std::string::npos;
  return n;
}

GameObject& EnemyTest::Place(const std::string& templatePath, Vector3 at) {
  LoadResult result;
  GameObject* pfb = game.engine().assets().LoadTemplate("templates/" + templatePath, &result);
  EXPECT_TRUE(result.ok()) << result.error;
  // The EXPECT above only records the failure, and an ASSERT cannot be used in a function that
  // returns a value, so throwing is what stops a null template from being dereferenced.
  if (!pfb) throw std::runtime_error(result.error);
  GameObject& copy = Instantiate(*pfb, at, pfb->transform().rotation());
  game.StepFrames(1);
  return copy;
}

ThugCharacterHandler& EnemyTest::PlaceThug(const std::string& kind, Vector3 at) {
  return *Place("enemies/Thug" + kind + ".json", at).GetComponent<ThugCharacterHandler>();
}

Breakable& EnemyTest::PlaceProp(const std::string& name, Vector3 at) {
  return *Place("props/" + name + ".json", at).GetComponent<Breakable>();
}

GameObject& EnemyTest::Shoot(Vector3 target, const std::string& tag) {
  GameObject& ball = GameObject::Create(tag);
  ball.SetTag(tag);
  ball.SetLayer(tag == "Bullet" ? 9 : 0);
  ball.transform().SetPosition(target + Vector3{0, 0, -2});
  ball.AddComponent<SphereCollider>().SetRadius(0.05f);
  Rigidbody& body = ball.AddComponent<Rigidbody>();
  body.SetUseGravity(false);
  body.SetMass(0.05f);
  // At 40 units a second the ball covers its 2 units in 0.05 s; continuous detection keeps
  // something this small and fast from skipping over a thin collider between two physics steps.
  body.SetCollisionDetectionMode(CollisionDetectionMode::Continuous);
  body.SetVelocity({0, 0, 40});
  return ball;
}

GameObject& EnemyTest::GunProbe(Vector3 at) {
  GameObject& gun = GameObject::Create("Gun");
  gun.SetTag("Gun");
  gun.SetLayer(6);
  gun.transform().SetPosition(at);
  gun.AddComponent<SphereCollider>().SetRadius(0.2f);
  Rigidbody& body = gun.AddComponent<Rigidbody>();
  body.SetUseGravity(false);
  return gun;
}

}  // namespace kb::test
