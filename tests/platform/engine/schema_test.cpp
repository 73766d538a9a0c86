// Type descriptions: registration, look-ups through bases, operations called by name.
#include "engine_fixture.h"

using namespace kb;
using Lines = std::vector<std::string>;

namespace schematest {

// Registers a few component types and checks what can be done through their descriptions: look-ups
// by name and through bases, creating components, and calling operations from event lists. The
// KB_REGISTER blocks list each type's fields and operations, and TypeInfo and the EventList
// bindings find them by those names. Base and Partner refer to each other, Derived adds to Base,
// and EventRelay raises a list of its own from inside a call. A binding that cannot be called is
// passed over, and the rest of its list still runs.
enum class Mode { Single = 0, Burst = 5 };
// The argument only selects the overload for this enum; its value does not matter, so callers pass
// Mode{}.
const EnumInfo& DescribeEnum(Mode);
KB_ENUM(Mode, {"Single", 0}, {"Burst", 5})

class Partner;

// Two schemas naming each other: registration must not re-enter itself.
class Base : public Component {
  KB_COMPONENT(Base)

 public:
  int baseValue = 0;
  Ref<Partner> partner;
  float got = 0;
  std::string text;
  GameObject* object = nullptr;
  // Take, Say and Point cover a number, a text and an object as argument; each stores what it got
  // so that a test can see whether and with what it was called.
  void Take(float v) { got = v; }
  void Say(std::string s) { text = std::move(s); }
  void Point(GameObject* o) { object = o; }
};

class Partner : public Component {
  KB_COMPONENT(Partner)

 public:
  Ref<Base> base;
  Mode mode = Mode::Single;
};

class Derived : public Base {
  KB_COMPONENT(Derived)

 public:
  std::vector<int> numbers;
  int pings = 0;
  void Ping() { ++pings; }
  // Throws something that is not a std::exception, so there is no message to log.
  void Jam() { throw 42; }
};

// Passes its event on: an event raised from inside another one's call.
class EventRelay : public Component {
  KB_COMPONENT(EventRelay)

 public:
  EventList next;
  int passed = 0;
  void Pass() {
    ++passed;
    next.Invoke();
  }
};

// Only what is listed here is part of the description: got, text and object stay plain members,
// unknown to look-ups.
KB_REGISTER(Base, s) {
  s.Field("baseValue", &Base::baseValue);
  s.Field("partner", &Base::partner);
  s.Operation("Take", &Base::Take);
  s.Operation("Say", &Base::Say);
  s.Operation("Point", &Base::Point);
}
KB_REGISTER(Partner, s) {
  s.Field("base", &Partner::base);
  s.Field("mode", &Partner::mode);
}
KB_REGISTER(EventRelay, s) {
  s.Operation("Pass", &EventRelay::Pass);
}
// Naming Base here makes its fields and operations reachable through Derived: two fields from Base
// and one of its own make three.
KB_REGISTER_AS(Derived, Base, s) {
  s.Field("numbers", &Derived::numbers);
  s.Operation("Ping", &Derived::Ping);
  s.Operation("Jam", &Derived::Jam);
}

}  // namespace schematest

namespace {

using namespace schematest;

class Schemas : public kbtest::EngineTest {};

TEST_F(Schemas, TypesRegisterByNameWithBaseFieldsFirstAndRefsToEachOther) {
  const TypeInfo* derived = TypeInfo::Find("Derived");
  // Compares addresses: the look-up by name and StaticType must give the same description, which
  // is what lets types be compared by pointer.
  ASSERT_EQ(derived, &Derived::StaticType());
  EXPECT_TRUE(derived->IsA(Base::StaticType()));
  EXPECT_TRUE(derived->IsA(Component::StaticType()));
  EXPECT_FALSE(Base::StaticType().IsA(Partner::StaticType()));
  ASSERT_EQ(derived->fields.size(), 3u);
  EXPECT_EQ(derived->fields[0].name, "baseValue");
  EXPECT_EQ(derived->fields[2].name, "numbers");
  // Each of the two descriptions points to the other, so both must be complete whichever was asked
  // for first.
  EXPECT_EQ(derived->FindField("partner")->type.refType, &Partner::StaticType());
  EXPECT_EQ(Partner::StaticType().FindField("base")->type.refType, &Base::StaticType());
  EXPECT_EQ(Partner::StaticType().FindField("mode")->type.enumInfo->ValueOf("Burst")[0], 5);
  EXPECT_EQ(*DescribeEnum(Mode{}).NameOf(0), "Single");
  // The values have gaps, and a number without a name gives null, not the nearest entry.
  EXPECT_EQ(DescribeEnum(Mode{}).NameOf(3), nullptr);
  EXPECT_NE(derived->FindOperation("Take"), nullptr) << "found on the base";
  // Look-ups go from a type up to its bases, never down to a derived type.
  EXPECT_EQ(Base::StaticType().FindOperation("Ping"), nullptr);
  for (const char* builtIn : {"Component", "DataAsset", "GameObject", "Transform", "Camera"})
    EXPECT_NE(TypeInfo::Find(builtIn), nullptr) << builtIn;
  EXPECT_NE(TypeInfo::Find("Camera")->FindField("fieldOfView"), nullptr);
}

TEST_F(Schemas, EventListsCallByNameAndSkipWhatIsGoneOrMissing) {
  GameObject& o = GameObject::Create("o");
  Derived& d = o.AddComponent<Derived>();
  Partner& gone = GameObject::Create("gone").AddComponent<Partner>();
  EventList list;
  list.bindings.push_back({Ref<Object>(&d), "Take", OperationArg{2}});  // an authored 2 for a float
  list.bindings.push_back({Ref<Object>(&d), "Jam", {}});
  list.bindings.push_back({Ref<Object>(&d), "Ping", {}});
  // Partner has no Ping operation either, yet no error is expected for this entry: a target that
  // is gone is skipped before its operation is looked up.
  list.bindings.push_back({Ref<Object>(&gone), "Ping", {}});
  list.bindings.push_back({Ref<Object>(&d), "Jump", {}});
  // A number does not become text: the call is refused with an error, and d.text stays empty.
  list.bindings.push_back({Ref<Object>(&d), "Say", OperationArg{1.5f}});
  list.bindings.push_back({Ref<Object>(&d), "Point", OperationArg{RefBase(&o)}});
  int calls = 0;
  // The listener must be reached although several bindings fail in the same raise.
  list.AddListener([&] { ++calls; });
  Object::DestroyImmediate(gone.gameObject());
  list.Invoke();
  EXPECT_FLOAT_EQ(d.got, 2.0f);
  EXPECT_EQ(d.pings, 1);
  EXPECT_EQ(d.object, &o);
  EXPECT_EQ(d.text, "");
  EXPECT_EQ(calls, 1);
  // The errors come in the order of the bindings, one each for Jam, Jump and Say.
  EXPECT_EQ(Logged(LogLevel::Error),
            (Lines{"Derived.Jam: unknown exception", "event: Derived has no operation \"Jump\"",
                   "Derived.Say: expected a text argument"}));
}

// Each raise calls from its own copy, however deep the raises inside calls go: the outer raise
// goes on with its own entries, the same every time.
TEST_F(Schemas, EventListsRaisedFromInsideACallLeaveTheOuterRaiseWhole) {
  GameObject& o = GameObject::Create("o");
  Derived& d = o.AddComponent<Derived>();
  EventRelay& first = GameObject::Create("first").AddComponent<EventRelay>();
  EventRelay& second = GameObject::Create("second").AddComponent<EventRelay>();
  // As long as the outer list, with other entries: a raise calling from another's copy shows.
  first.next.bindings.push_back({Ref<Object>(&second), "Pass", {}});
  first.next.bindings.push_back({Ref<Object>(&d), "Say", OperationArg{std::string("inside")}});
  first.next.bindings.push_back({Ref<Object>(&d), "Take", OperationArg{7.0f}});
  // The second level of nesting: outer calls first, first's list calls second, and second's list
  // calls Ping.
  second.next.bindings.push_back({Ref<Object>(&d), "Ping", {}});
  EventList outer;
  outer.bindings.push_back({Ref<Object>(&first), "Pass", {}});
  outer.bindings.push_back({Ref<Object>(&d), "Say", OperationArg{std::string("after the relay")}});
  outer.bindings.push_back({Ref<Object>(&d), "Take", OperationArg{3.0f}});
  // Raised twice, because the first raise must not leave anything behind that changes the next.
  for (int raise = 1; raise <= 2; ++raise) {
    // Cleared so that values left from the first raise cannot pass for results of the second.
    d.text.clear();
    d.got = 0;
    // The relay runs first and its inner list sets "inside" and 7. The outer list then goes on
    // with its own entries, so "after the relay" and 3 must be what remains.
    outer.Invoke();
    EXPECT_EQ(first.passed, raise);
    EXPECT_EQ(second.passed, raise);
    EXPECT_EQ(d.pings, raise);
    EXPECT_EQ(d.text, "after the relay");
    EXPECT_FLOAT_EQ(d.got, 3.0f);
  }
  EXPECT_TRUE(Logged(LogLevel::Error).empty());
}

TEST_F(Schemas, CreatedFromTheirDescription) {
  GameObject& o = GameObject::Create("o");
  // The type is known only by name here, as it would be for a component read from a file.
  Component& c = o.AddComponent(*TypeInfo::Find("Partner"));
  EXPECT_EQ(&c.Type(), &Partner::StaticType());
  // Asking for the base type matches any component, and the one returned is the object's
  // Transform, ahead of the Partner added later.
  EXPECT_EQ(o.GetComponent(Component::StaticType()), &o.transform());
  EXPECT_EQ(o.GetComponent(Partner::StaticType()), &c);
  // Adding a Transform again hands back the one the object already has.
  EXPECT_EQ(&o.AddComponent<Transform>(), &o.transform()) << "one Transform per object";
}

}  // namespace
