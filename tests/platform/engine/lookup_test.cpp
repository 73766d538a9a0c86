// Finding components on objects and their relatives, and objects by tag.
#include "engine_fixture.h"
#include "platform/ui.h"

using namespace kb;
using kbtest::Recorder;

namespace {

class Lookups : public kbtest::EngineTest {};

TEST_F(Lookups, InChildrenSkipsInactiveUnlessAskedAndGoesDepthFirst) {
  Recorder& root = Make("root");
  Recorder& a = Make("a", &root.transform());
  Recorder& a1 = Make("a1", &a.transform());
  Recorder& b = Make("b", &root.transform());
  // This hides a1 too, although its own active flag is still set, because an inactive parent makes
  // the whole branch inactive.
  a.gameObject().SetActive(false);
  auto names = [](const std::vector<Recorder*>& found) {
    std::string s;
    for (Recorder* r : found) s += r->name() + " ";
    return s;
  };
  EXPECT_EQ(names(root.GetComponentsInChildren<Recorder>()), "root b ");
  // Depth first: a1 comes right after its parent a and before a's sibling b.
  EXPECT_EQ(names(root.GetComponentsInChildren<Recorder>(true)), "root a a1 b ");
  EXPECT_EQ(a.GetComponentInChildren<Recorder>(), nullptr) << "an inactive object finds nothing";
  EXPECT_EQ(a.GetComponentInChildren<Recorder>(true), &a);
  EXPECT_EQ(a1.GetComponentInParent<Camera>(), nullptr);
  // The search upwards begins at the object itself, so b finds its own component.
  EXPECT_EQ(b.gameObject().GetComponentInParent<Recorder>(), &b);
  root.gameObject().AddComponent<Camera>();
  // The camera sits two levels above a1 and is found past the inactive a.
  EXPECT_EQ(a1.GetComponentInParent<Camera>(), root.GetComponent<Camera>());
}

TEST_F(Lookups, ByTypeTellsFinalKindsWithOneBaseApartAndFindsThemThroughTheBase) {
  GameObject& label = GameObject::Create("label");
  Text& text = label.AddComponent<Text>();
  Image& image = label.AddComponent<Image>();
  EXPECT_EQ(label.GetComponent<Image>(), &image) << "not the Text before it";
  EXPECT_EQ(label.GetComponent<Text>(), &text);
  // A lookup by base type returns the first match in the order the components were added, here the
  // Text.
  EXPECT_EQ(label.GetComponent<Graphic>(), &text);
  EXPECT_EQ(label.GetComponents<Graphic>(), (std::vector<Graphic*>{&text, &image}));
  EXPECT_EQ(label.GetComponents<Image>(), std::vector<Image*>{&image});
  EXPECT_EQ(label.GetComponent<Camera>(), nullptr);
  // Transform was never added by hand, yet the same lookup finds it.
  EXPECT_EQ(label.GetComponent<Transform>(), &label.transform());
}

TEST_F(Lookups, ByTagOnlyActiveObjectsOfTheLoadedScenes) {
  GameObject& hidden = GameObject::Create("hidden");
  hidden.SetTag("Gun");
  hidden.SetActive(false);
  GameObject& kept = GameObject::Create("kept");
  kept.SetTag("Gun");
  Object::DontDestroyOnLoad(kept);
  // Created straight in the template holder, so the object is active and tagged but belongs to no
  // loaded scene.
  GameObject& held = internal::CreateObjectSilently(engine->templateHolder(), "template");
  held.SetTag("Gun");
  EXPECT_TRUE(held.isTemplate());
  EXPECT_EQ(GameObject::FindWithTag("Gun"), &kept) << "the persistent scene counts, templates do not";
  GameObject& live = GameObject::Create("live");
  live.SetTag("Gun");
  EXPECT_EQ(GameObject::FindWithTag("Gun"), &live) << "the active scene comes first";
  // Counts `live` and `kept`; the inactive object and the template are left out.
  EXPECT_EQ(GameObject::FindGameObjectsWithTag("Gun").size(), 2u);
  EXPECT_EQ(GameObject::FindWithTag("Nothing"), nullptr);
}

TEST_F(Lookups, LayersStayInRange) {
  GameObject& o = GameObject::Create("o");
  o.SetLayer(9);
  // A layer has to fit a bit of a 32-bit mask. The call with 40 changes nothing but the log, and
  // the earlier 9 stays.
  o.SetLayer(40);
  EXPECT_EQ(o.layer(), 9);
  EXPECT_EQ(Logged(LogLevel::Error),
            (std::vector<std::string>{"SetLayer: layer 40 of 'o' is outside 0..31"}));
  EXPECT_TRUE(LayerMask::Of(9).Has(o.layer()));
}

}  // namespace
