// Storage set aside for components that play adds: what takes it, and what it is like after.
#include "engine_fixture.h"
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

TEST_F(Reserving, WhatIsNotUsedGoesWithTheEngine) {
  Memory::ReserveComponents<Recorder>(3);
  Memory::ReserveComponents<Plain>(1);
  EXPECT_EQ(ObjectStorage::unused(), 4u);
  engine.reset();
  EXPECT_EQ(ObjectStorage::unused(), 0u);
}

}  // namespace
