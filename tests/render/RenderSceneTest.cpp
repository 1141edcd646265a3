// Scenes drawn through the render system on the null renderer: fields load from scene JSON,
// the main camera decides the frame's camera state, shared materials are shared by name.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "engine/core/SceneFormat.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/render/MaterialLibrary.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderSystem.h"

namespace {

// Four renderers, of which Hidden starts inactive, so three draw. Both tiles name the material
// Track but TileA alone gives it a colour, and Gem names no material. Other holds a second,
// untagged camera with a different field of view, which shows which camera was chosen.
const char* kScene = R"({"objects": [
  {"name": "Rig", "children": [
    {"name": "MainCamera", "tag": "MainCamera", "position": [0, 0, -10],
     "components": [{"type": "Camera", "fieldOfView": 40, "backgroundColor": [1, 0.5, 0, 1],
                     "depthTextureMode": 1}]}]},
  {"name": "Other", "position": [0, 0, -50], "components": [{"type": "Camera", "fieldOfView": 90}]},
  {"name": "TileA", "position": [0, 0, 0],
   "components": [{"type": "MeshRenderer", "mesh": "Cube", "material": "Track", "color": [0, 0, 1, 1]}]},
  {"name": "TileB", "position": [1, 0, 0],
   "components": [{"type": "MeshRenderer", "mesh": "Cube", "material": "Track"}]},
  {"name": "Gem", "position": [0, 1, 0],
   "components": [{"type": "MeshRenderer", "mesh": "Sphere", "color": [0, 1, 1, 1]}]},
  {"name": "Hidden", "active": false, "components": [{"type": "MeshRenderer"}]}
]})";

// Loads kScene into a fresh world for each test. The system is built on a reference to the
// renderer, so the renderer is declared before it and is destroyed after it.
class RenderScene : public ::testing::Test {
 protected:
  void SetUp() override {
    // Registration comes before loading because the scene text names its components by type.
    eng::RegisterRenderComponents();
    renderer = eng::MakeNullRenderer();
    system = std::make_unique<eng::RenderSystem>(*renderer);
    root = eng::LoadObjectsFromText(world, kScene, "render-scene.json", &roots);
    ASSERT_NE(root, nullptr);
  }
  // The result of Find is used unchecked, so the name must exist in the world. Inactive objects
  // are found too, which the tests rely on when they switch Hidden or Other back on.
  eng::MeshRenderer* Renderer(const char* name) {
    return world.Find(name)->GetComponent<eng::MeshRenderer>();
  }

  eng::World world;
  std::unique_ptr<eng::Renderer> renderer;
  std::unique_ptr<eng::RenderSystem> system;
  eng::GameObject* root = nullptr;
  std::vector<eng::GameObject*> roots;
};

TEST_F(RenderScene, MainCameraAndRenderersComeFromTheSceneFile) {
  system->RenderFrame(world);
  const eng::FrameRecord& f = renderer->lastFrame();
  EXPECT_FLOAT_EQ(f.camera.fieldOfView, 40);  // the tagged camera, not the first one
  EXPECT_EQ(f.camera.backgroundColor, eng::Color(1, 0.5f, 0, 1));
  EXPECT_EQ(f.camera.depthTextureMode, eng::kDepthTexture);
  EXPECT_FLOAT_EQ(f.camera.position.z, -10);
  EXPECT_EQ(f.stats.instances, 3);     // the inactive object draws nothing
  EXPECT_EQ(f.stats.sceneBatches, 2);  // cubes together, the sphere apart

  // A lens writes the camera: the next frame has it.
  eng::Camera::main(&world)->backgroundColor = {0, 0, 0, 1};
  // Gem was one of the three drawn, so two instances remain in the next frame.
  world.Find("Gem")->SetActive(false);
  system->RenderFrame(world);
  EXPECT_EQ(renderer->lastFrame().camera.backgroundColor, eng::Color(0, 0, 0, 1));
  EXPECT_EQ(renderer->lastFrame().stats.instances, 2);
}

TEST_F(RenderScene, NamedMaterialIsSharedAndMaterialMakesAnOwnCopy) {
  eng::MeshRenderer* a = Renderer("TileA");
  eng::MeshRenderer* b = Renderer("TileB");
  ASSERT_EQ(a->sharedMaterial(), b->sharedMaterial());
  // TileB gives no colour in the scene text, so the blue seen here can come only from TileA's
  // entry.
  EXPECT_EQ(b->sharedMaterial()->color(), eng::Color(0, 0, 1, 1));  // the first mention sets it

  a->sharedMaterial()->SetColor({1, 0, 0, 1});
  EXPECT_EQ(b->sharedMaterial()->color(), eng::Color(1, 0, 0, 1));
  // material() detaches TileA: from here its sharedMaterial() is its own copy, so green stays with
  // TileA and TileB keeps the red set through the shared one.
  a->material().SetColor({0, 1, 0, 1});
  EXPECT_EQ(b->sharedMaterial()->color(), eng::Color(1, 0, 0, 1));
  EXPECT_NE(a->sharedMaterial(), b->sharedMaterial());

  system->RenderFrame(world);
  EXPECT_EQ(renderer->lastFrame().stats.sceneBatches, 2);  // colours differ, still one cube draw

  // The dump and copies carry the colour as it is now.
  const std::string dump = eng::DumpObject(*world.Find("TileA"));
  // TileA's own green starts with 0, while the shared red would start with 1.
  EXPECT_NE(dump.find("\"color\":[0"), std::string::npos) << dump;
  eng::GameObject* copy = eng::Instantiate(*world.Find("TileB"));
  // TileB never called material(), so its copy must point to the very same material and not to an
  // equal one.
  EXPECT_EQ(copy->GetComponent<eng::MeshRenderer>()->sharedMaterial(), b->sharedMaterial());
}

TEST_F(RenderScene, SharedMaterialsDieWithTheirScene) {
  // `roots` holds each top-level object, so this removes all the renderers that use Track. The
  // library must then stop finding it.
  for (eng::GameObject* r : roots) world.DestroyImmediate(r);
  EXPECT_EQ(eng::MaterialLibrary::Get().Find("Track"), nullptr);
  system->RenderFrame(world);
  EXPECT_EQ(renderer->lastFrame().stats.instances, 0);
}

// The system keeps what renderers draw with between frames; each change below must show in
// the next frame exactly as a list rebuilt from the live renderers would.
TEST_F(RenderScene, EachFrameDrawsTheRenderersAsTheyAreNow) {
  // The reference list, built from scratch on each call. Live() isn't limited to one world, hence
  // the world check, and renderers without a mesh are left out. The vectors are compared element
  // by element, so the system has to keep the order of Live() as well as its contents.
  auto expected = [&] {
    std::vector<std::tuple<eng::MeshId, const eng::Material*, glm::mat4>> out;
    for (eng::MeshRenderer* r : eng::MeshRenderer::Live()) {
      if (&r->world() != &world || r->meshId() == eng::kNoMesh) continue;
      out.emplace_back(r->meshId(), r->sharedMaterial().get(),
                       r->transform()->localToWorldMatrix());
    }
    return out;
  };
  // Materials are compared by address and matrices exactly, without a tolerance, so a matrix kept
  // from an earlier frame fails even when it is only slightly out of date.
  auto drawn = [&] {
    std::vector<std::tuple<eng::MeshId, const eng::Material*, glm::mat4>> out;
    for (const eng::DrawItem& i : system->lastList().items)
      out.emplace_back(i.mesh, i.material, i.model);
    return out;
  };
  // The steps share one world and build on each other, so their order matters: Gem's material is
  // shared with TileA before Gem is destroyed, and New and Static must exist before the later
  // steps look them up.
  const std::vector<std::pair<const char*, std::function<void()>>> changes = {
      {"first frame", [] {}},
      {"move a tile",
       [&] {
         world.Find("TileA")->transform().SetPosition({3, 0, 0});
       }},
      {"move the parent of the camera",
       [&] {
         world.Find("Rig")->transform().SetPosition({0, 2, 0});
       }},
      {"change a mesh", [&] { Renderer("Gem")->SetMesh("Cube"); }},
      {"own material",
       [&] {
         Renderer("TileB")->material().SetColor({1, 0, 0, 1});
       }},
      {"share another material",
       [&] { Renderer("TileA")->SetSharedMaterial(Renderer("Gem")->sharedMaterial()); }},
      {"unknown mesh", [&] { Renderer("TileB")->SetMesh("NoSuchMesh"); }},
      {"disable an object", [&] { world.Find("TileA")->SetActive(false); }},
      {"enable one", [&] { world.Find("Hidden")->SetActive(true); }},
      {"add a renderer", [&] { world.CreateObject("New")->AddComponent<eng::MeshRenderer>(); }},
      {"destroy one", [&] { world.DestroyImmediate(world.Find("Gem")); }},
      {"static tile",
       [&] {
         // Here isStatic is set before the renderer is added. A later step sets it on Hidden,
         // whose renderer already exists, to cover the other order.
         eng::GameObject* go = world.CreateObject("Static");
         go->isStatic = true;
         go->transform().SetPosition({0, -1, 5});
         go->AddComponent<eng::MeshRenderer>();
       }},
      {"frames with nothing changed", [] {}},
      {"move the static tile",
       [&] {
         // isStatic doesn't forbid moving: a new position must still reach the next frame.
         world.Find("Static")->transform().SetPosition({1, -1, 5});
       }},
      {"static child of a moving parent",
       [&] {
         // The child's own transform stays untouched when New moves in the next step. Its world
         // matrix changes through the parent alone, which a check of the child's local values
         // would miss.
         eng::GameObject* child =
             world.CreateObject("StaticChild", &world.Find("New")->transform());
         child->isStatic = true;
         child->AddComponent<eng::MeshRenderer>();
       }},
      {"move that parent",
       [&] {
         world.Find("New")->transform().SetPosition({0, 0, 4});
       }},
      {"marked static later, then moved",
       [&] {
         eng::GameObject* go = world.Find("Hidden");
         go->isStatic = true;
         // Reparenting changes what the world matrix depends on, so the last step moves the new
         // parent to see that the link is followed.
         go->transform().SetParent(&world.Find("New")->transform());
       }},
      {"move it with its new parent",
       [&] {
         world.Find("New")->transform().SetPosition({0, 1, 4});
       }},
  };
  for (const auto& [what, change] : changes) {
    change();
    system->RenderFrame(world);
    EXPECT_EQ(drawn(), expected()) << what;
    // lastList() also holds items outside the view, so drawn and culled together must add up to
    // the whole list.
    EXPECT_EQ(renderer->lastFrame().stats.instances + renderer->lastFrame().stats.culled,
              int(expected().size()))
        << what;
  }
}

// Items not marked static that stay still are culled through a tree of their own: the frame
// must show exactly what testing every item would, before, while and after one moves again.
TEST_F(RenderScene, StillItemsAreCulledThroughATreeAndFoundAgainWhenTheyMove) {
  std::vector<eng::GameObject*> gems;
  for (int i = 0; i < 40; ++i) {
    eng::GameObject* g = world.CreateObject("Idle" + std::to_string(i));
    // The objects stand at x = 100 to 139. The main camera is 10 units back with a 40 degree field
    // of view and sees only about 3.6 units above and below its axis there, so they start far
    // outside.
    g->transform().SetPosition({100.0f + float(i), 0, 0});  // beside the view
    g->AddComponent<eng::MeshRenderer>();
    gems.push_back(g);
  }
  // Plans the same list with the same camera a second time, without a tree, and counts what
  // survives. It reads the last frame's list and camera, so call it after RenderFrame. The texture
  // callback returns 0 because only the instance count is used.
  auto everyItemTested = [&] {
    const eng::DrawList& all = system->lastList();  // no tree: every item is tested
    eng::FramePlan plan;
    const glm::ivec2 vp = renderer->viewport();
    plan.Build(all, renderer->lastFrame().camera, float(vp.x) / float(vp.y),
               [](const eng::Material&) { return eng::TextureId(0); });
    return plan.stats.instances;
  };
  // Sixty frames without a change come first, so the items have been still for a while before one
  // moves. The counts are compared on each frame, which also covers the frames where an item
  // changes over.
  for (int f = 0; f < 120; ++f) {
    if (f == 60) gems[3]->transform().SetPosition({0, 0, 0});          // settled, then into view
    if (f == 70) gems[3]->transform().SetPosition({200, 0, 0});        // and out again
    // This one stands at x = 105. At scale 400 a mesh of radius 0.5 reaches 200 units, well past
    // the view axis, although its position never changed.
    if (f == 80) gems[5]->transform().SetLocalScale({400, 400, 400});  // grows into view
    if (f == 90) world.Find("Idle7")->SetActive(false);
    system->RenderFrame(world);
    EXPECT_EQ(renderer->lastFrame().stats.instances, everyItemTested()) << "frame " << f;
  }
}

TEST_F(RenderScene, NoCameraDrawsNoSceneUntilOneIsBack) {
  // The tagged camera sits under Rig, so switching off the parent takes it out. Other must go too,
  // since its camera would otherwise serve as the main one.
  world.Find("Rig")->SetActive(false);
  world.Find("Other")->SetActive(false);
  system->RenderFrame(world);
  EXPECT_TRUE(system->lastList().items.empty());
  EXPECT_EQ(renderer->lastFrame().stats.instances, 0);
  // Moved while no list is being built: the next frame with a camera has to start from the current
  // scene again.
  world.Find("TileA")->transform().SetPosition({0, 0, 2});
  world.Find("Other")->SetActive(true);
  system->RenderFrame(world);
  ASSERT_EQ(system->lastList().items.size(), 3u);
  // With Rig still off, the untagged camera is the one used.
  EXPECT_FLOAT_EQ(renderer->lastFrame().camera.fieldOfView, 90);
}

}  // namespace
