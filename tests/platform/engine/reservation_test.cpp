// Storage set aside for components that play adds: what takes it, and what it is like after.
#include "engine_fixture.h"
#include "platform/engine/core.h"
#include "platform/engine/object_storage.h"
#include "platform/memory.h"

using namespace kb;
using internal::ObjectStorage;
using kbtest::Recorder;
using Lines = std::vector<std::string>;

namespace {

class Plain : public Component {
  KB_COMPONENT(Plain)
};

KB_REGISTER(Plain, s) {}

class Reserving : public kbtest::EngineTest {};

TEST_F(Reserving, ComponentsAddedInPlayTakeItAndBehaveLikeAnyOther) {
  Memory::ReserveComponents<Recorder>(2);
  EXPECT_EQ(ObjectStorage::unused(), 2u);
  GameObject& holder = GameObject::Create("Holder");
  Memory::ReserveComponentSlots(holder, 2);
  Take();
  Ref<Recorder> first = holder.AddComponent<Recorder>();
  Ref<Recorder> second = holder.AddComponent<Recorder>();
  Ref<Recorder> third = holder.AddComponent<Recorder>();  // none left: from the heap
  EXPECT_EQ(ObjectStorage::unused(), 0u);
  EXPECT_EQ(Take(), (Lines{"Holder.Awake", "Holder.OnEnable", "Holder.Awake", "Holder.OnEnable",
                           "Holder.Awake", "Holder.OnEnable"}));
  ASSERT_TRUE(first && second && third);
  EXPECT_NE(first.Get(), second.Get());
  EXPECT_EQ(holder.GetComponents<Recorder>(),
            (std::vector<Recorder*>{first.Get(), second.Get(), third.Get()}));
  Object::Destroy(*second);
  Step();
  EXPECT_TRUE(first.IsValid());
  EXPECT_TRUE(second.IsDestroyed()) << "a reserved life record answers for its own component";
  EXPECT_TRUE(third.IsValid());
}

TEST_F(Reserving, LoadedCopiesAndOtherTypesLeaveItWaiting) {
  Recorder& original = Make("Original");
  Memory::ReserveComponents<Recorder>(1);
  Instantiate(original.gameObject());
  GameObject::Create("Other").AddComponent<Plain>();
  EXPECT_EQ(ObjectStorage::unused(), 1u);
  GameObject::Create("Later").AddComponent<Recorder>();
  EXPECT_EQ(ObjectStorage::unused(), 0u);
}

// A copy made from storage set aside for it is whole: every object and component in its place,
// its own life records; copies of other originals leave it waiting, and a copy of an original
// changed since takes what still fits.
TEST_F(Reserving, CopiesOfTheirOriginalTakeItAndComeOutWhole) {
  Recorder& original = Make("Original");
  GameObject& part = GameObject::Create("Part");
  part.AddComponent<Plain>();
  part.transform().SetParent(&original.transform(), false);
  Recorder& other = Make("Other");
  Memory::ReserveCopies(original.gameObject(), 2);
  const size_t perCopy = 6;  // two objects, their Transforms, a Recorder and a Plain
  EXPECT_EQ(ObjectStorage::unused(), 2 * perCopy);
  Instantiate(other.gameObject());
  EXPECT_EQ(ObjectStorage::unused(), 2 * perCopy) << "a copy of another original took it";

  Ref<GameObject> first = Instantiate(original.gameObject());
  EXPECT_EQ(ObjectStorage::unused(), perCopy);
  ASSERT_TRUE(first);
  EXPECT_EQ(first->name(), "Original");
  EXPECT_NE(first->GetComponent<Recorder>(), nullptr);
  ASSERT_EQ(first->transform().childCount(), 1);
  GameObject& firstPart = first->transform().GetChild(0).gameObject();
  EXPECT_EQ(firstPart.name(), "Part");
  EXPECT_NE(firstPart.GetComponent<Plain>(), nullptr);
  Ref<Plain> firstPlain = firstPart.GetComponent<Plain>();

  original.gameObject().AddComponent<Plain>();  // the next copy makes one more component
  Ref<GameObject> second = Instantiate(original.gameObject());
  EXPECT_EQ(ObjectStorage::unused(), 0u);
  ASSERT_TRUE(second);
  EXPECT_EQ(second->GetComponents<Plain>().size(), 1u);
  ASSERT_EQ(second->transform().childCount(), 1);
  EXPECT_NE(second->transform().GetChild(0).gameObject().GetComponent<Plain>(), nullptr);

  Object::Destroy(first.Get());
  Step();
  EXPECT_TRUE(first.IsDestroyed());
  EXPECT_TRUE(firstPlain.IsDestroyed()) << "a reserved life record answers for its own component";
  EXPECT_TRUE(second.IsValid());
}

// Where the engine's lists of awoken components keep their entries.
std::vector<const void*> ListPlaces(Engine& engine) {
  const Engine::Internals& state = internal::Core::StateOf(engine);
  std::vector<const void*> places{state.awoken.data()};
  for (const auto& walked : state.hookLists) places.push_back(walked.list.data());
  return places;
}

// A prop's pieces wait in an inactive container and get their components when it breaks: what
// wakes then, dormant or added from storage set aside, finds room, so play allocates nothing.
TEST_F(Reserving, WhatWakesInPlayFindsRoomInTheEnginesLists) {
  constexpr int kPieces = 40;
  GameObject& container = GameObject::Create("Pieces");
  container.SetActive(false);
  std::vector<GameObject*> pieces;
  for (int i = 0; i < kPieces; ++i) pieces.push_back(&Make("Piece", &container.transform()).gameObject());
  Memory::ReserveComponents<Recorder>(kPieces);
  for (GameObject* piece : pieces) Memory::ReserveComponentSlots(*piece, 1);
  Step();
  const std::vector<const void*> before = ListPlaces(*engine);

  container.SetActive(true);
  for (GameObject* piece : pieces) piece->AddComponent<Recorder>();
  Step();
  EXPECT_EQ(ListPlaces(*engine), before) << "a list grew in play";
  EXPECT_EQ(internal::Core::StateOf(*engine).awoken.size(), 2u * kPieces);
}

// The count of components still to wake follows them: down when they wake or go unwoken, so
// destroyed pools do not leave room reserved for ever.
TEST_F(Reserving, ComponentsStillToWakeAreCountedUntilTheyWakeOrGo) {
  const size_t start = internal::Core::StateOf(*engine).dormant;
  GameObject& sleeping = GameObject::Create("Sleeping");
  sleeping.SetActive(false);
  Make("A", &sleeping.transform());
  Make("B", &sleeping.transform());
  Make("C", &sleeping.transform());
  EXPECT_EQ(internal::Core::StateOf(*engine).dormant, start + 3);
  sleeping.transform().GetChild(0).gameObject().transform().SetParent(nullptr, false);
  EXPECT_EQ(internal::Core::StateOf(*engine).dormant, start + 2) << "A woke at the root";
  Object::Destroy(&sleeping);
  Step();
  EXPECT_EQ(internal::Core::StateOf(*engine).dormant, start) << "B and C went without waking";
}

TEST_F(Reserving, WhatIsNotUsedGoesWithTheEngine) {
  Memory::ReserveComponents<Recorder>(3);
  Memory::ReserveComponents<Plain>(1);
  EXPECT_EQ(ObjectStorage::unused(), 4u);
  engine.reset();
  EXPECT_EQ(ObjectStorage::unused(), 0u);
}

}  // namespace
