// The pop-up movements of Extensions.
#include "common/Debugger.h"
#include "common/Extensions.h"
#include "platform/tween.h"
#include "platform/ui.h"
#include "ui/UIManager.h"

namespace AddOns {

using kb::Ref;
using kb::Transform;
using kb::Tweens;
using kb::Vector3;

namespace {

// An empty std::function throws when called, and completed defaults to an empty one.
void Call(const std::function<void()>& fn) {
  if (fn) fn();
}

void SetScaleY(Transform& t, float y) {
  Vector3 s = t.localScale();
  s.y = y;
  t.SetLocalScale(s);
}

}  // namespace

// Two chained tweens: the overshoot, then the settle started from its completion. From scale 2
// with keepOrigScale, scalingFact 1.2 and time 0.5, it grows to 2.4 in 0.5 s and returns to 2 in
// 0.1 s.
void Extensions::PopUp(Transform* objTrans, float scalingFact, float time, float delay, bool keepOrigScale,
                       bool startFromZero, std::function<void()> completed) {
  if (!objTrans) {
    Debugger::LogWarning("Popup Object is null");
    return;
  }
  if (!objTrans->gameObject().activeSelf()) objTrans->gameObject().SetActive(true);
  if (UIManager::DisplayingSplashScreen) {
    objTrans->SetLocalScale(Vector3::one());
    Call(completed);
    return;
  }
  if (!keepOrigScale) Tweens::Kill(*objTrans);
  // Read before startFromZero clears the scale; otherwise a kept scale would be zero and the
  // object would not grow.
  const Vector3 target = keepOrigScale ? objTrans->localScale() : Vector3::one();
  if (startFromZero) objTrans->SetLocalScale(Vector3::zero());
  // The callback runs later, when the object may be gone, so it holds a Ref and tests it before
  // use.
  Ref<Transform> t(objTrans);
  Tweens::Scale(*objTrans, target * scalingFact, time)
      .SetDelay(delay)
      .OnComplete([t, target, time, completed] {
        if (t) Tweens::Scale(*t, target, time * 0.2f).OnComplete(completed);
      });
}

void Extensions::PopUpY(Transform* objTrans, float scalingFact, float time, float delay, bool keepOrigScale,
                        bool startFromZero, std::function<void()> completed) {
  if (!objTrans) {
    kb::Log::Warning("Popup Object is null");
    return;
  }
  kb::GameObject& object = objTrans->gameObject();
  // No tween runs in this branch, so activation can't be left to OnStart; completed is called
  // before the object is activated.
  if (UIManager::DisplayingSplashScreen) {
    SetScaleY(*objTrans, 1.0f);
    Call(completed);
    if (!object.activeSelf()) object.SetActive(true);
    return;
  }
  float yTarget = 1.0f;
  if (keepOrigScale) {
    yTarget = objTrans->localScale().y;
  } else {
    Tweens::Kill(*objTrans);
  }
  if (startFromZero) SetScaleY(*objTrans, 0.0f);
  Ref<Transform> t(objTrans);
  Tweens::ScaleY(*objTrans, yTarget * scalingFact, time)
      .SetDelay(delay)
      .OnStart([t] {
        // Tests activeInHierarchy, so SetActive is also called on an active object under an
        // inactive parent.
        if (t && !t->gameObject().activeInHierarchy()) t->gameObject().SetActive(true);
      })
      .OnComplete([t, yTarget, time, completed] {
        if (t) Tweens::ScaleY(*t, yTarget, time).OnComplete(completed);
      });
}

void Extensions::PopDown(Transform* objTrans, float upScalingFact, float time, float delay,
                         bool disableOnDown, std::function<void()> completed) {
  if (!objTrans) {
    Debugger::LogWarning("Popup Object is null");
    return;
  }
  // Killed before the scale is read, so no earlier tween goes on changing the scale while this one
  // swells from it.
  Tweens::Kill(*objTrans);
  const Vector3 s = objTrans->localScale();
  if (!objTrans->gameObject().activeSelf()) objTrans->gameObject().SetActive(true);
  Ref<Transform> t(objTrans);
  Tweens::Scale(*objTrans, s * upScalingFact, time * 0.2f)
      .SetDelay(delay)
      .OnComplete([t, time, disableOnDown, completed] {
        // If the object is gone after the swell, the sequence ends here without calling completed;
        // the shrink's callback calls completed whether or not t still exists.
        if (!t) return;
        Tweens::Scale(*t, 0.0f, time).OnComplete([t, disableOnDown, completed] {
          if (t && disableOnDown) t->gameObject().SetActive(false);
          Call(completed);
        });
      });
}

void Extensions::SimplePopUp(Transform* t, float scaleAffect, float scaleDuration, float delay) {
  if (!t) {
    Debugger::LogWarning("Popup Object is null");
    return;
  }
  Ref<Transform> ref(t);
  // With scaleDuration 0.4 the growth takes 0.3 s and the settle 0.1 s.
  Tweens::Scale(*t, scaleAffect, scaleDuration * 0.75f).SetDelay(delay).OnComplete([ref, scaleDuration] {
    if (ref) Tweens::Scale(*ref, 1.0f, scaleDuration * 0.25f);
  });
}

void Extensions::SetWorldToCanvas(kb::RectTransform* rectToSet, Vector3 locPos) {
  const kb::Camera* camera = kb::Camera::main();
  if (!rectToSet || !camera) return;
  const Vector3 screen = kb::UIConvert::WorldToScreen(*camera, locPos);
  // Only x and y come from the screen point; the element keeps its own z.
  rectToSet->SetPosition({screen.x, screen.y, rectToSet->position().z});
}

}  // namespace AddOns
