#pragma once
// A headless game with the session pieces the enemies reach (the broken-pieces container of the
// session, the level's cash on the interface), a ground to stand on, and helpers to place the
// shipped characters and props and to fire test bullets at them.
#include <gtest/gtest.h>

#include <string>

#include "enemies/Breakable.h"
#include "enemies/ThugCharacterHandler.h"
#include "game/GameManager.h"
#include "platform/physics.h"
#include "support/headless_game.h"
#include "ui/UIManager.h"

namespace kb::test {

class EnemyTest : public ::testing::Test {
 protected:
  void SetUp() override;

  // A copy of a shipped template (path under templates/), standing at `at`; its first frame
  // has run.
  GameObject& Place(const std::string& templatePath, Vector3 at);
  ThugCharacterHandler& PlaceThug(const std::string& kind, Vector3 at = {});
  Breakable& PlaceProp(const std::string& name, Vector3 at = {});

  // A small dynamic ball tagged `tag` flying from 2 units in front of `target` (on the -z side)
  // into it.
  GameObject& Shoot(Vector3 target, const std::string& tag = "Bullet");
  // An object tagged "Gun" with a small dynamic body, placed at `at`.
  GameObject& GunProbe(Vector3 at);

  // Warnings and errors logged, but for the session's own about the level it cannot assemble here.
  int Problems();
  int cash() const { return UIManager::Instance->cashPerLevel; }
  Transform& brokenPieces() { return *GameManager::Instance->brokenPiecesContainer; }

  HeadlessGame game;
};

}  // namespace kb::test
