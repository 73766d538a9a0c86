#include "game/MultiplierReporter.h"

#include "game/LevelManager.h"
#include "platform/effects.h"

KB_REGISTER(MultiplierReporter, s) {
  s.Field("multiplier", &MultiplierReporter::multiplier);
  s.Field("multiplierText", &MultiplierReporter::multiplierText);
}

void MultiplierReporter::OnCollisionEnter(const kb::Collision& collision) {
  const kb::GameObject* other = collision.gameObject.Get();
  if (!other || !other->CompareTag("Bullet")) return;
  if (multiplierText) multiplierText->SetActive(false);
  // A look only: the window bursts and pops the block and flies its "x5!" up.
  const kb::Vector3 point =
      collision.contacts.empty() ? transform().position() : collision.contacts.front().point;
  kb::FeedbackCues::Strike(gameObject(), point, multiplier);
  // Every bullet reports; the level manager counts only the first completion of a level in play.
  if (LevelManager::instance) LevelManager::instance->LevelCompleted(multiplier);
}
