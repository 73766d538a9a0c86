// The inspector's component editing on the running shipped game: a field set through its
// schema's widget value is what play then runs with; a value a file could not hold is refused
// with the loader's line and changes nothing; references are set by the target's name.
#include "devtools/component_editor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "app/headless_session.h"
#include "devtools/scene_pick.h"
#include "devtools/scene_tree.h"
#include "enemies/Breakable.h"
#include "game/LevelsData_SO.h"
#include "gun/BulletHandler.h"
#include "gun/BulletSystem.h"
#include "gun/GunController.h"
#include "platform/engine/camera.h"
#include "platform/engine/engine_core.h"
#include "platform/input.h"
#include "platform/physics.h"
#include "started_play.h"
#include "support/temp_dir.h"

namespace kb::test {
namespace {

using devtools::FieldValue;

const FieldInfo& Field(const Object& owner, std::string_view name) {
  const FieldInfo* field = owner.Type().FindField(name);
  if (!field) throw std::runtime_error("no field " + std::string(name));
  return *field;
}

class ComponentEditor : public ::testing::Test {
 protected:
  // The shipped game with play started.
  void SetUp() override {
    session.emplace(app::SessionOptions{KB_ASSETS_DIR, data.path(), 5, ""});
    ASSERT_TRUE(session->ok()) << session->error();
    ASSERT_TRUE(test::StepIntoPlay(*session, 420)) << "play did not start";
    gun = GunController::instance.Get();
    ASSERT_NE(gun, nullptr);
  }
  Engine& engine() { return session->engine(); }

  FieldValue Read(std::string_view field) { return devtools::ReadField(engine(), *gun, Field(*gun, field)); }
  std::string Write(std::string_view field, const FieldValue& value) {
    return devtools::WriteField(engine(), *gun, Field(*gun, field), value);
  }

  // Taps in the middle of the screen, one every half second, for `seconds`: the fastest the gun
  // went forward meanwhile.
  float FastestForwardWhileFiring(float seconds) {
    Rigidbody* body = gun->gunTr->GetComponent<Rigidbody>();
    float fastest = 0;
    const Vector2 middle{Screen::width() * 0.5f, Screen::height() * 0.4f};
    for (int frame = 0; frame < static_cast<int>(seconds * 60); ++frame) {
      if (frame % 30 == 0) Input::PointerDown(1, middle);
      if (frame % 30 == 2) Input::PointerUp(1, middle);
      EXPECT_TRUE(session->Step(1.0f / 60.0f));
      fastest = std::max(fastest, body->velocity().z);
    }
    return fastest;
  }

  TempDir data;
  std::optional<app::HeadlessSession> session;
  GunController* gun = nullptr;
};

TEST_F(ComponentEditor, AnEditedSpeedLimitIsWhatPlayRunsWith) {
  const float shippedFastest = FastestForwardWhileFiring(3.0f);
  ASSERT_GT(shippedFastest, 2.0f) << "the shots did not drive the gun forward";

  FieldValue limit = Read("maxForwardVelocity");
  limit.numbers[0] = 1.0f;
  ASSERT_EQ(Write("maxForwardVelocity", limit), "");
  EXPECT_EQ(gun->maxForwardVelocity, 1.0f);
  // The gun's own clamp runs before each physics step; a shot's push within one step rides on top.
  EXPECT_LT(FastestForwardWhileFiring(3.0f), 1.5f);
  EXPECT_EQ(Read("maxForwardVelocity").numbers[0], 1.0f);
}

TEST_F(ComponentEditor, EnumsMasksAndReferencesAreEditedByName) {
  FieldValue fire = Read("fireType");
  EXPECT_EQ(fire.name, "Single");
  fire.name = "Auto";
  ASSERT_EQ(Write("fireType", fire), "");
  EXPECT_EQ(gun->fireType, FireType::Auto);

  // A layer mask reads as the layers' names and is written back as a set of layers.
  const std::vector<std::string>& layers = engine().settings().layerNames;
  FieldValue mask = Read("pushSupportLayer");
  ASSERT_NE(mask.mask, 0u);
  for (int layer = 0; layer < 32; ++layer) {
    const std::string& name = layers[static_cast<size_t>(layer)];
    if ((mask.mask >> layer) & 1u && !name.empty()) {
      EXPECT_NE(mask.json.find("\"" + name + "\""), std::string::npos) << mask.json;
    }
  }
  mask.mask |= 1u;  // and Default
  ASSERT_EQ(Write("pushSupportLayer", mask), "");
  EXPECT_TRUE(gun->pushSupportLayer.Has(0));

  // A reference is the named object's; a component reference its component of the field's type.
  GameObject& body = gun->gunTr->gameObject();
  const std::vector<GameObject*> candidates =
      devtools::ReferenceCandidates(engine(), Field(*gun, "firingPoint"));
  EXPECT_NE(std::find(candidates.begin(), candidates.end(), &body), candidates.end());
  FieldValue point = Read("firingPoint");
  EXPECT_EQ(point.name, gun->firingPoint->gameObject().name());
  point.name = body.name();
  ASSERT_EQ(Write("firingPoint", point), "");
  EXPECT_EQ(gun->firingPoint.Get(), &body.transform());
  ASSERT_TRUE(session->Step(1.0f / 60.0f));
  point.name = "";
  ASSERT_EQ(Write("firingPoint", point), "");
  EXPECT_FALSE(gun->firingPoint.IsValid());
}

struct BadValue {
  const char* name;
  const char* field;
  // The widget's value: a number, a name, or (when `json`) the text typed.
  int number;
  const char* text;
  bool json;
  const char* message;  // after the place ("Gun (GunController)")
};

void PrintTo(const BadValue& bad, std::ostream* out) {
  *out << bad.name;
}

class BadValueTest : public ComponentEditor, public ::testing::WithParamInterface<BadValue> {};

TEST_P(BadValueTest, IsRefusedWithTheLoadersLineAndChangesNothing) {
  const BadValue& bad = GetParam();
  const FieldInfo& field = Field(*gun, bad.field);
  const std::string before = Read(bad.field).json;
  std::string refusal;
  if (bad.json) {
    refusal = devtools::WriteFieldJson(engine(), *gun, field, bad.text);
  } else {
    FieldValue value = Read(bad.field);
    value.number = bad.number;
    value.name = bad.text;
    refusal = Write(bad.field, value);
  }
  EXPECT_EQ(refusal, devtools::EditPlace(*gun) + ": " + bad.message);
  EXPECT_EQ(Read(bad.field).json, before);
  ASSERT_TRUE(session->Step(1.0f / 60.0f));
  EXPECT_EQ(Read(bad.field).json, before);
}

INSTANTIATE_TEST_SUITE_P(
    Values, BadValueTest,
    ::testing::Values(
        BadValue{"OutOfRange", "firesPerBurst", 300, "", false, "/firesPerBurst: expected integer 0..255"},
        BadValue{"UnknownEnumName", "fireType", 0, "Sideways", false,
                 "/fireType: unknown FireType value \"Sideways\""},
        BadValue{"ReferenceToNothing", "gunTr", 0, "NoSuchObject", false,
                 "/gunTr: no object named \"NoSuchObject\" in the running scenes or the templates"},
        BadValue{"UnknownLayerName", "pushSupportLayer", 0, "[\"NoSuchLayer\"]", true,
                 "/pushSupportLayer/0: unknown layer \"NoSuchLayer\""},
        BadValue{"WrongShape", "camPosOffset", 0, "[1, 2]", true, "/camPosOffset: expected [x, y, z]"}),
    [](const ::testing::TestParamInfo<BadValue>& bad) { return std::string(bad.param.name); });

TEST_F(ComponentEditor, AComponentReferenceOffersAndTakesOnlyObjectsCarryingItsType) {
  BulletSystem* bullets = BulletSystem::instance.Get();
  ASSERT_NE(bullets, nullptr);
  const FieldInfo& field = Field(*bullets, "bulletPfb");
  for (GameObject* candidate : devtools::ReferenceCandidates(engine(), field))
    EXPECT_NE(candidate->GetComponent<BulletHandler>(), nullptr) << candidate->name();
  GameObject& camera = Camera::main()->gameObject();
  BulletHandler* before = bullets->bulletPfb.Get();
  EXPECT_EQ(devtools::WriteReference(engine(), *bullets, field, &camera),
            devtools::EditPlace(*bullets) + ": /bulletPfb: object \"" + camera.name() +
                "\" has no BulletHandler component");
  EXPECT_EQ(bullets->bulletPfb.Get(), before);
}

// A template's value edited in the inspector: the copies made from it afterwards have it.
TEST_F(ComponentEditor, AnEditedTemplateGivesItsNewValueToTheCopiesMadeAfter) {
  LoadResult loaded;
  GameObject* crate = engine().assets().LoadTemplate("templates/props/Crate.json", &loaded);
  ASSERT_NE(crate, nullptr) << loaded.error;
  const std::vector<devtools::SceneRow> rows = devtools::TemplateRows(engine());
  EXPECT_NE(std::find_if(rows.begin(), rows.end(),
                         [crate](const devtools::SceneRow& row) { return row.object == crate; }),
            rows.end());
  Breakable* breakable = crate->GetComponent<Breakable>();
  ASSERT_NE(breakable, nullptr);
  const FieldInfo& power = Field(*breakable, "explosionPower");
  FieldValue value = devtools::ReadField(engine(), *breakable, power);
  const float wanted = value.numbers[0] + 4.5f;
  value.numbers[0] = wanted;
  ASSERT_EQ(devtools::WriteField(engine(), *breakable, power, value), "");
  GameObject& copy = Instantiate(*crate);
  EXPECT_EQ(copy.GetComponent<Breakable>()->explosionPower, wanted);
}

// A data asset (the level catalogue) is edited as its file: the whole value as JSON, placed by
// the file's name when refused.
TEST_F(ComponentEditor, TheLevelCatalogueIsEditedAsItsFileIsRead) {
  const std::vector<DataAsset*> loaded = engine().assets().LoadedDataAssets();
  auto found = std::find_if(loaded.begin(), loaded.end(),
                            [](DataAsset* asset) { return asset->assetPath() == "data/levels.json"; });
  ASSERT_NE(found, loaded.end());
  auto& catalogue = static_cast<LevelsData_SO&>(**found);
  const FieldInfo& levels = Field(catalogue, "levels");
  nlohmann::json edited = nlohmann::json::parse(devtools::ReadField(engine(), catalogue, levels).json);
  edited[0]["blockTypes"] = {"EB1_L2_H1", "CB1_L1_H1"};
  ASSERT_EQ(devtools::WriteFieldJson(engine(), catalogue, levels, edited.dump()), "");
  ASSERT_EQ(catalogue.levels[0].blockTypes.size(), 2u);
  EXPECT_EQ(catalogue.levels[0].blockTypes[1], BlockType::CB1_L1_H1);

  const std::string before = devtools::ReadField(engine(), catalogue, levels).json;
  edited[0]["blockTypes"] = {"EB1_L2_H1", "Nope"};
  EXPECT_EQ(devtools::WriteFieldJson(engine(), catalogue, levels, edited.dump()),
            "data/levels.json: /levels/0/blockTypes/1: unknown BlockType value \"Nope\"");
  EXPECT_EQ(devtools::ReadField(engine(), catalogue, levels).json, before);
}

// Same JSON, numbers within float noise (a rotation goes through Euler angles and back).
bool SameValue(const nlohmann::json& a, const nlohmann::json& b) {
  if (a.is_number() && b.is_number()) {
    const double x = a.get<double>(), y = b.get<double>();
    return std::abs(x - y) <= 1e-4 * std::max({1.0, std::abs(x), std::abs(y)});
  }
  if (a.type() != b.type() || a.size() != b.size()) return false;
  if (a.is_array()) {
    for (size_t i = 0; i < a.size(); ++i)
      if (!SameValue(a[i], b[i])) return false;
    return true;
  }
  if (a.is_object()) {
    for (auto it = a.begin(); it != a.end(); ++it)
      if (!b.contains(it.key()) || !SameValue(it.value(), b[it.key()])) return false;
    return true;
  }
  return a == b;
}

// Every field of every live component, read as the widgets show it and written straight back,
// is taken by the loader's reader and reads the same afterwards: what the inspector shows is
// what a file would hold.
TEST_F(ComponentEditor, EveryFieldOfTheShippedGameWrittenBackAsShownIsUnchanged) {
  int written = 0;
  for (const devtools::SceneRow& row : devtools::SceneRows(engine()))
    for (const devtools::ComponentRows& entry : devtools::ReadComponents(engine(), *row.object))
      for (const devtools::FieldRow& field : entry.fields) {
        if (!field.editable) continue;
        const std::string place = devtools::EditPlace(*entry.component) + " " + field.field->name;
        const FieldKind kind = field.field->type.kind;
        const bool reference = kind == FieldKind::GameObjectRef || kind == FieldKind::ComponentRef;
        auto target = [&] {
          return static_cast<RefBase*>(field.field->address(entry.component))->GetObject();
        };
        const Object* before = reference ? target() : nullptr;
        EXPECT_EQ(devtools::WriteField(engine(), *entry.component, *field.field, field.value), "") << place;
        if (reference) {
          EXPECT_EQ(target(), before) << place << ": another object of the same name";
        }
        const std::string after = devtools::ReadField(engine(), *entry.component, *field.field).json;
        EXPECT_TRUE(SameValue(nlohmann::json::parse(after), nlohmann::json::parse(field.value.json)))
            << place << "\n"
            << field.value.json << "\n"
            << after;
        ++written;
      }
  EXPECT_GT(written, 500);
}

// Every thug's limbs have the same names: a joint set by a name takes the limb of its own thug.
TEST_F(ComponentEditor, AReferenceByARepeatedNameTakesTheOneInTheOwnersOwnTree) {
  std::vector<Joint*> joints;
  for (const devtools::SceneRow& row : devtools::SceneRows(engine()))
    for (Joint* joint : row.object->GetComponents<Joint>()) joints.push_back(joint);
  ASSERT_GE(joints.size(), 2u);
  Joint& last = *joints.back();  // of the last thug, not the first
  Rigidbody* limb = last.connectedBody.Get();
  ASSERT_NE(limb, nullptr);
  int named = 0;
  for (Joint* joint : joints)
    named += joint->connectedBody && joint->connectedBody->gameObject().name() == limb->gameObject().name();
  ASSERT_GE(named, 2) << "the name is not repeated";
  const FieldInfo& field = Field(last, "connectedBody");
  ASSERT_EQ(devtools::WriteReference(engine(), last, field, std::string_view()), "");
  ASSERT_EQ(devtools::WriteReference(engine(), last, field, std::string_view(limb->gameObject().name())), "");
  EXPECT_EQ(last.connectedBody.Get(), limb);
}

TEST_F(ComponentEditor, AClickOnTheGunPicksTheGunAndTheSkyPicksNothing) {
  Camera* camera = Camera::main();
  ASSERT_NE(camera, nullptr);
  GameObject& body = gun->gunTr->gameObject();
  const Vector3 onScreen = camera->WorldToScreenPoint(body.transform().position());
  ASSERT_GT(onScreen.z, 0) << "the gun is behind the camera";
  GameObject* picked = devtools::PickObject(engine(), {onScreen.x, onScreen.y});
  ASSERT_NE(picked, nullptr);
  // The collider hit is on the gun's body or below it.
  bool onGun = false;
  for (Transform* t = &picked->transform(); t; t = t->parent()) onGun = onGun || t == &body.transform();
  EXPECT_TRUE(onGun) << "picked " << picked->name();
  EXPECT_EQ(devtools::PickObject(engine(), {Screen::width() * 0.5f, Screen::height() - 2.0f}), nullptr);
}

}  // namespace
}  // namespace kb::test
