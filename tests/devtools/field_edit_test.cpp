// The inspector's edits of a running game: a value set from text through the field's schema is
// what the game then reads; a value a file could not hold is refused with the loader's line and
// changes nothing.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app/headless_session.h"
#include "gun/GunController.h"
#include "platform/engine/engine_core.h"
#include "support/temp_dir.h"

namespace kb::test {
namespace {

// Passed to EditField as the place of the edit; each refusal expected below begins with it and a
// colon.
constexpr const char* kWhere = "inspector";

// Returns the first match in root order, or null when no root's tree holds a gun, so callers
// assert on the result before using it.
GunController* FindGun(Engine& engine) {
  for (GameObject* root : engine.activeScene().rootObjects())
    if (auto* gun = root->GetComponentInChildren<GunController>(true)) return gun;
  return nullptr;
}

class FieldEditTest : public ::testing::Test {
 protected:
  FieldEditTest() : _session(app::SessionOptions{KB_ASSETS_DIR, _top / "data", 7u, ""}) {}
  Engine& engine() { return _session.engine(); }

  // Must stay declared above _session: members are built in declaration order, and the session's
  // options read this directory's path.
  TempDir _top{"kickback-field-edit"};
  app::HeadlessSession _session;
};

TEST_F(FieldEditTest, AnEditSetsTheFieldTheGameReads) {
  ASSERT_TRUE(_session.ok()) << _session.error();
  GunController* gun = FindGun(engine());
  ASSERT_NE(gun, nullptr);
  const uint8_t shipped = gun->firesPerBurst;
  // Differs from the shipped value whatever that is (7 gives 6, anything else gives 7), so an edit
  // that did nothing would fail.
  const int wanted = shipped == 7 ? 6 : 7;
  EXPECT_EQ(engine().assets().EditField(*gun, "firesPerBurst", std::to_string(wanted), kWhere), "");
  EXPECT_EQ(gun->firesPerBurst, wanted);
  // Ten frames of play show that the running game does not put the old value back.
  for (int i = 0; i < 10; ++i) ASSERT_TRUE(_session.Step(1.0f / 60.0f));
  EXPECT_EQ(gun->firesPerBurst, wanted);
}

struct BadEdit {
  const char* name;
  const char* field;
  const char* text;
  const char* message;  // the loader's line
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in BadEdit's namespace.
void PrintTo(const BadEdit& edit, std::ostream* out) {
  *out << edit.name;
}

class BadEditTest : public FieldEditTest, public ::testing::WithParamInterface<BadEdit> {};

TEST_P(BadEditTest, IsRefusedWithTheLoadersLineAndChangesNothing) {
  ASSERT_TRUE(_session.ok()) << _session.error();
  GunController* gun = FindGun(engine());
  ASSERT_NE(gun, nullptr);
  // Only firesPerBurst is compared, so a row naming another real field would need its own check.
  const uint8_t before = gun->firesPerBurst;
  EXPECT_EQ(engine().assets().EditField(*gun, GetParam().field, GetParam().text, kWhere), GetParam().message);
  EXPECT_EQ(gun->firesPerBurst, before);
}

// Each name becomes part of a test name, so it must be unique and alphanumeric. In "3," the 3 is
// already a whole value, hence the error at column 2.
INSTANTIATE_TEST_SUITE_P(
    Edits, BadEditTest,
    ::testing::Values(
        BadEdit{"OutOfRange", "firesPerBurst", "300", "inspector: /firesPerBurst: expected integer 0..255"},
        BadEdit{"NotANumber", "firesPerBurst", "\"many\"", "inspector: /firesPerBurst: expected integer"},
        BadEdit{"NotJson", "firesPerBurst", "3,",
                "inspector: line 1, column 2: invalid JSON: syntax error while parsing value - unexpected "
                "','; expected end of input"},
        BadEdit{"NoSuchField", "firesPerMinute", "3",
                "inspector: /firesPerMinute: no such field of GunController"}),
    [](const ::testing::TestParamInfo<BadEdit>& edit) { return std::string(edit.param.name); });

}  // namespace
}  // namespace kb::test
