// A renderer's material list may be one a renderer gone has left, or room set aside with
// reserved copies: whichever it takes, it starts as a fresh renderer does.
#include "engine_fixture.h"
#include "platform/graphics/looks.h"
#include "platform/memory.h"

using namespace kb;

namespace {

class RendererLists : public kbtest::EngineTest {
 protected:
  void ReleaseEverythingGone() {
    Step();
    while (Memory::CollectIncremental(1'000'000'000)) {
    }
  }
  static std::vector<Material> Fresh() { return {Material{}}; }
};

TEST_F(RendererLists, ANewRendererHasOneDefaultMaterialWhateverListItTakes) {
  for (const char* name : {"Gone", "AlsoGone"}) {
    GameObject& gone = GameObject::Create(name);
    gone.AddComponent<MeshRenderer>().materials = {
        {Color::black(), "textures/crate.png"}, {}, {Color::clear(), ""}};
    Object::Destroy(gone);
  }
  ReleaseEverythingGone();
  EXPECT_EQ(GameObject::Create("Fresh").AddComponent<MeshRenderer>().materials, Fresh());

  GameObject& original = GameObject::Create("Template");
  MeshRenderer& authored = original.AddComponent<MeshRenderer>();
  authored.materials = {{Color::black(), "textures/crate.png"}, {}};
  Memory::ReserveCopies(original, 2);
  EXPECT_EQ(GameObject::Create("Loaded").AddComponent<MeshRenderer>().materials, Fresh())
      << "an object made outside a reserved copy";
  for (int copy = 0; copy < 3; ++copy) {  // the third has no room waiting
    Ref<GameObject> made = Instantiate(original);
    ASSERT_TRUE(made);
    EXPECT_EQ(made->GetComponent<MeshRenderer>()->materials, authored.materials) << "copy " << copy;
  }
  EXPECT_EQ(GameObject::Create("After").AddComponent<MeshRenderer>().materials, Fresh());
}

}  // namespace
