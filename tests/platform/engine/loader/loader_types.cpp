/*
 * Pairs the names an asset file may use with the members of the test types, and defines the
 * counters behind Target's hooks. The loader reports a key without such a pair as unknown, so a
 * renamed string here breaks the JSON the tests author. Probe's `untouched` and Target's `score`
 * are left unpaired. The counters are static and nothing here resets them, so tests compare
 * against values taken beforehand.
 */
#include "loader_types.h"

namespace kb::loadertest {

// The numbers must match the enum in the header; Auto is 7, so a value can't be taken from its
// place in the list.
KB_ENUM(Mode, {"Single", 0}, {"Burst", 1}, {"Auto", 7})

KB_STRUCT(Span, s) {
  s.Field("min", &Span::min);
  s.Field("max", &Span::max);
  s.Field("marker", &Span::marker);
  s.Field("steps", &Span::steps);
}

KB_REGISTER_AS(Catalog_SO, ::kb::DataAsset, s) {
  s.Field("names", &Catalog_SO::names);
  s.Field("count", &Catalog_SO::count);
  s.Field("blockPfb", &Catalog_SO::blockPfb);
}

KB_REGISTER_AS(OtherData_SO, ::kb::DataAsset, s) {
  s.Field("value", &OtherData_SO::value);
}

KB_REGISTER(Probe, s) {
  s.Field("flag", &Probe::flag);
  s.Field("count", &Probe::count);
  s.Field("burst", &Probe::burst);
  s.Field("speed", &Probe::speed);
  s.Field("label", &Probe::label);
  s.Field("size", &Probe::size);
  s.Field("offset", &Probe::offset);
  s.Field("turn", &Probe::turn);
  s.Field("tint", &Probe::tint);
  s.Field("tintAlpha", &Probe::tintAlpha);
  s.Field("mask", &Probe::mask);
  s.Field("mode", &Probe::mode);
  s.Field("span", &Probe::span);
  s.Field("numbers", &Probe::numbers);
  s.Field("spans", &Probe::spans);
  s.Field("objects", &Probe::objects);
  s.Field("other", &Probe::other);
  s.Field("pfb", &Probe::pfb);
  s.Field("target", &Probe::target);
  s.Field("targetOnObject", &Probe::targetOnObject);
  s.Field("targetInTemplate", &Probe::targetInTemplate);
  s.Field("catalog", &Probe::catalog);
  s.Field("onHit", &Probe::onHit);
}

int Target::awakes = 0;
int Target::starts = 0;
int Target::updates = 0;
int Target::startsSeenByAwake = 0;

void Target::Awake() {
  ++awakes;
  // If this still equals the start count taken before a copy was made, no Start ran ahead of the
  // last Awake.
  startsSeenByAwake = starts;
}

KB_REGISTER(Target, s) {
  s.Field("hits", &Target::hits);
  s.Field("partner", &Target::partner);
  s.Field("outside", &Target::outside);
  s.Field("catalog", &Target::catalog);
  s.Operation("Hit", &Target::Hit);
  s.Operation("AddScore", &Target::AddScore);
  s.Operation("SetVolume", &Target::SetVolume);
  s.Operation("Say", &Target::Say);
  s.Operation("Toggle", &Target::Toggle);
  s.Operation("Receive", &Target::Receive);
}

KB_REGISTER(Relay, s) {
  s.Field("relayed", &Relay::relayed);
  s.Operation("Pass", &Relay::Pass);
}

}  // namespace kb::loadertest
