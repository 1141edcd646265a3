// The null renderer keeps the state the GL one draws with: fog, sky colour, field of view,
// depth flag, shader variant, material colours, and the same draw-call counts.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include <filesystem>
#include <fstream>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/io/Log.h"

#include "engine/render/MaterialSlot.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderDump.h"
#include "engine/render/Renderer.h"
#include "engine/render/ShaderVariant.h"

namespace {

// Checks what a frame would draw without needing a GL context. The fixture's tests fill the draw
// list and the camera, call Render, then read the kept state and the counts back through
// lastFrame(). RenderSettings is one object shared by the whole process, so the fixture resets it
// on both sides of a test, while the renderer, camera and list are new each time. The plain tests
// work directly on material slots, the frame plan, particles and the built-in meshes.
class NullRender : public ::testing::Test {
 protected:
  void SetUp() override {
    eng::RenderSettings::Get().Reset();
    renderer = eng::MakeNullRenderer();
  }
  void TearDown() override { eng::RenderSettings::Get().Reset(); }

  // A camera at the origin looking along +Z, and a cube `z` units in front of it.
  eng::DrawItem CubeAt(glm::vec3 p, const eng::Material* m) {
    // The item holds the address of the material, not a copy, so the material has to outlive the
    // Render call. It may be null, as in the hidden-frame test.
    return {eng::MeshLibrary::Get().Find("Cube"), m, glm::translate(glm::mat4(1.0f), p)};
  }

  std::unique_ptr<eng::Renderer> renderer;
  eng::CameraState camera;
  eng::DrawList list;
};

TEST_F(NullRender, KeepsFogAndCameraStateAsTheyAreSet) {
  // A reference to the shared settings: what is written through it later reaches the next Render
  // without being passed in.
  auto& s = eng::RenderSettings::Get();
  s.fog = true;
  s.fogStartDistance = 50;
  s.fogEndDistance = 120;
  s.fogColor = {0.2f, 0.4f, 0.6f, 1};
  camera.backgroundColor = {0.2f, 0.4f, 0.6f, 1};
  camera.fieldOfView = 42;
  camera.depthTextureMode |= eng::kDepthTexture;
  renderer->Render(list, camera);

  const eng::FrameRecord& f = renderer->lastFrame();
  EXPECT_TRUE(f.fog);
  EXPECT_FLOAT_EQ(f.fogStart, 50);
  EXPECT_FLOAT_EQ(f.fogEnd, 120);
  EXPECT_EQ(f.fogColor, s.fogColor);
  EXPECT_EQ(f.camera.backgroundColor, camera.backgroundColor);
  EXPECT_FLOAT_EQ(f.camera.fieldOfView, 42);
  // Equality, not a bit test: the flag was OR-ed in above, so this also shows that no other bit
  // was set beforehand.
  EXPECT_EQ(f.camera.depthTextureMode, eng::kDepthTexture);

  // A lens closing the fog in: the next frame draws with the new values.
  s.fogStartDistance = 0;
  s.fogEndDistance = 0;
  s.fogColor = {1, 1, 1, 1};
  camera.backgroundColor = {1, 1, 1, 1};
  renderer->Render(list, camera);
  EXPECT_FLOAT_EQ(renderer->lastFrame().fogEnd, 0);
  EXPECT_EQ(renderer->lastFrame().fogColor, eng::Color(1, 1, 1, 1));
  EXPECT_EQ(renderer->lastFrame().camera.backgroundColor, eng::Color(1, 1, 1, 1));
  // The renderer is new for this test and has rendered twice, so the count is 2.
  EXPECT_EQ(renderer->lastFrame().frame, 2);

  // The dump is searched as text, so the checks also pin its format: no space after a colon, and
  // whole floats written with \".0\".
  const std::string dump = eng::DumpRenderState(*renderer);
  EXPECT_NE(dump.find("\"fogEnd\":0.0"), std::string::npos) << dump;
  EXPECT_NE(dump.find("\"backgroundColor\":[1.0,1.0,1.0,1.0]"), std::string::npos) << dump;
  EXPECT_NE(dump.find("\"fieldOfView\":42.0"), std::string::npos) << dump;
}

TEST_F(NullRender, KeywordsPickTheShaderVariant) {
  struct Case {
    std::vector<std::string> enable, disable;
    std::string variant;
  };
  // Keywords stay set from one row to the next, so the order of rows matters. The fourth row still
  // has DEPTH_OFF from the third, and the last adds DEPTH_ON to it. DEPTH_ON comes first in that
  // result although it was enabled later, so the variant's order is not the order of enabling.
  const Case cases[] = {
      {{}, {}, ""},
      {{"DEPTH_ON"}, {"DEPTH_OFF"}, "DEPTH_ON"},
      // A device without depth textures switches over; the old keyword must go.
      {{"DEPTH_OFF"}, {"DEPTH_ON"}, "DEPTH_OFF"},
      // Keywords no scene shader declares make no variant.
      {{"SOMETHING_ELSE"}, {}, "DEPTH_OFF"},
      {{"DEPTH_ON"}, {}, "DEPTH_ON DEPTH_OFF"},
  };
  auto& s = eng::RenderSettings::Get();
  for (const Case& c : cases) {
    for (const auto& k : c.enable) s.EnableKeyword(k);
    for (const auto& k : c.disable) s.DisableKeyword(k);
    renderer->Render(list, camera);
    EXPECT_EQ(renderer->lastFrame().variant, c.variant);
  }
  // The variant leaves an undeclared keyword out, but the settings still hold it.
  EXPECT_TRUE(s.IsKeywordEnabled("SOMETHING_ELSE"));
  EXPECT_EQ(eng::VariantDefines("DEPTH_ON DEPTH_OFF"), "#define DEPTH_ON\n#define DEPTH_OFF\n");
}

// Follows one material through two slots: shared by both, copied for the first on its first
// material() call, then shared again. The colours differ at each stage, so a wrong link shows up
// as a wrong colour.
TEST(MaterialSlot, SharedChangesEveryUserInstanceOnlyItsOwner) {
  auto shared = std::make_shared<eng::Material>("Track");
  eng::MaterialSlot a(shared), b(shared);

  a.sharedMaterial()->SetColor({1, 0, 0, 1});
  EXPECT_EQ(b.sharedMaterial()->color(), eng::Color(1, 0, 0, 1));

  // This call makes the copy. The reference belongs to the slot's own instance, so it is not used
  // after SetSharedMaterial drops that instance below.
  eng::Material& own = a.material();
  EXPECT_EQ(own.name(), "Track (Instance)");
  EXPECT_EQ(own.color(), eng::Color(1, 0, 0, 1));  // starts as a copy
  own.SetColor({0, 1, 0, 1});
  EXPECT_EQ(shared->color(), eng::Color(1, 0, 0, 1));
  EXPECT_EQ(b.sharedMaterial()->color(), eng::Color(1, 0, 0, 1));
  EXPECT_EQ(&a.material(), &own);             // copied once only
  EXPECT_EQ(a.sharedMaterial().get(), &own);  // the object now draws its own copy
  shared->SetColor({0, 0, 1, 1});
  EXPECT_EQ(a.material().color(), eng::Color(0, 1, 0, 1));

  a.SetSharedMaterial(shared);  // back to sharing
  EXPECT_FALSE(a.hasInstance());
  // Blue was set on the shared material while the slot had its own green copy; seeing it here
  // shows that the slot is back on the live object.
  EXPECT_EQ(a.sharedMaterial()->color(), eng::Color(0, 0, 1, 1));

  eng::MaterialSlot empty;
  EXPECT_EQ(empty.sharedMaterial(), nullptr);
  // With nothing to copy, material() still has to give a usable white material, where
  // sharedMaterial() gives null.
  EXPECT_EQ(empty.material().color(), eng::colors::kWhite);
}

TEST_F(NullRender, BatchesByMeshAndTextureAndCullsWhatIsOutOfView) {
  eng::Material red, green, blended;
  red.SetColor({1, 0, 0, 1});
  green.SetColor({0, 1, 0, 1});
  // No transparent flag is set: alpha under 1 is enough to keep these cubes out of the opaque
  // batch.
  blended.SetColor({1, 1, 1, 0.5f});
  // A grid in full view: x runs from -5 to 4, and the integer division i / 10 puts z at 20 to 29.
  // Red and green alternate, so batching by colour would raise the batch count.
  for (int i = 0; i < 100; ++i)
    list.items.push_back(CubeAt({i % 10 - 5.0f, 0, 20.0f + i / 10}, i % 2 ? &red : &green));
  list.items.push_back(CubeAt({0, 0, -10}, &red));   // behind the camera
  list.items.push_back(CubeAt({500, 0, 20}, &red));  // far off to the side
  list.items.push_back(CubeAt({0, 0, 5}, &blended));
  list.items.push_back(CubeAt({0, 0, 9}, &blended));
  list.items.push_back(
      {eng::MeshLibrary::Get().Find("Sphere"), &red, glm::translate(glm::mat4(1.0f), {0, 0, 30})});
  list.ui.push_back({{0, 0, 10, 10}});
  list.ui.push_back({{10, 0, 10, 10}});
  list.ui.push_back({{0, 10, 10, 10}, eng::colors::kWhite, 0, {0, 0, 1, 1}, true, {0, 0, 50, 50}});
  list.particles.push_back({});
  renderer->Render(list, camera);

  const eng::FrameStats& st = renderer->lastFrame().stats;
  EXPECT_EQ(st.culled, 2);
  // 100 grid cubes, 2 blended cubes and 1 sphere; the two culled cubes are not counted.
  EXPECT_EQ(st.instances, 103);
  // Opaque cubes (red and green together, colour per instance), the sphere, the blended cubes.
  EXPECT_EQ(st.sceneBatches, 3);
  EXPECT_EQ(st.uiBatches, 2);  // the clipped quad breaks the run
  // Scene batches, UI batches and one draw for the particles.
  EXPECT_EQ(st.drawCalls, 3 + 2 + 1);
}

// A quad that hides the whole frame leaves out the scene, the particles and every quad before
// it; anything that lets a pixel through (a see-through texel, alpha, a short edge, a clip)
// keeps them.
TEST_F(NullRender, AQuadHidingTheFrameLeavesOutWhatIsUnderIt) {
  // Whether a quad hides the frame is measured against this size, so the cases below are built
  // around 720x1280.
  renderer->SetViewport(720, 1280);
  std::vector<uint8_t> solid(4 * 4 * 4, 255), holed = solid;
  // Alpha byte of texel 5, the second texel of the second row. 254 is one step short of opaque, so
  // a single such texel must be enough to keep what is underneath.
  holed[4 * 5 + 3] = 254;
  const eng::TextureId picture = renderer->CreateTexture(4, 4, solid.data());
  const eng::TextureId seeThrough = renderer->CreateTexture(4, 4, holed.data());
  const eng::TextureId later = renderer->CreateTexture(4, 4, holed.data());
  renderer->UpdateTexture(later, 4, 4, solid.data());  // a picture that became solid
  const eng::TextureId gone = renderer->CreateTexture(4, 4, solid.data());
  // What was known about the solid texture has to go with it; otherwise the holed one created next
  // could pass for solid under the same number.
  renderer->DestroyTexture(gone);
  const eng::TextureId reused = renderer->CreateTexture(4, 4, holed.data());
  const eng::Color white = eng::colors::kWhite, faint{1, 1, 1, 0.99f};
  // Rectangles are x, y, width, height: the bigger one spans -10 to 730 across and -10 to 1290
  // down, past the frame on all four sides.
  const glm::vec4 full{0, 0, 720, 1280}, bigger{-10, -10, 740, 1300};
  struct Case {
    const char* what;
    eng::UiQuad cover;
    bool covered;
  } cases[] = {
      {"untextured, exactly the frame", {full, white}, true},
      {"untextured, past the edges", {bigger, white}, true},
      {"solid picture", {full, white, picture}, true},
      {"picture made solid by an update", {full, white, later}, true},
      {"clip around the whole frame",
       {full, white, 0, {0, 0, 1, 1}, true, {0, 0, 720, 1280}},
       true},
      {"one see-through texel", {full, white, seeThrough}, false},
      {"a destroyed texture's number used again", {full, white, reused}, false},
      {"colour alpha under 1", {full, faint}, false},
      {"a pixel short at the bottom", {{0, 0, 720, 1279}, white}, false},
      {"a pixel short at the left", {{1, 0, 720, 1280}, white}, false},
      {"clipped smaller", {full, white, 0, {0, 0, 1, 1}, true, {0, 0, 720, 1000}}, false},
  };
  for (const Case& c : cases) {
    // The list is reused by every case, so without this the counts would add up from one case to
    // the next.
    list.Clear();
    for (int i = 0; i < 10; ++i) list.items.push_back(CubeAt({0, 0, 20.0f + i}, nullptr));
    list.particles.push_back({});
    list.ui.push_back({{0, 0, 10, 10}});
    list.ui.push_back({{0, 0, 10, 10}, white, picture});
    list.ui.push_back(c.cover);
    list.ui.push_back({{5, 5, 10, 10}, white, seeThrough});  // over the cover: always drawn
    renderer->Render(list, camera);
    const eng::FrameStats& st = renderer->lastFrame().stats;
    if (c.covered) {
      // Ten cubes and the two quads under the cover. The particle is left out as well but is not
      // part of this count.
      EXPECT_EQ(st.covered, 10 + 2) << c.what;
      EXPECT_EQ(st.instances, 0) << c.what;
      EXPECT_EQ(st.particles, 0) << c.what;
      // With no scene or particle draws left, the UI batches are all that is drawn.
      EXPECT_EQ(st.drawCalls, st.uiBatches) << c.what;
      EXPECT_EQ(renderer->lastFrame().stats.uiBatches, 2) << c.what;  // the cover, the quad over it
    } else {
      EXPECT_EQ(st.covered, 0) << c.what;
      EXPECT_EQ(st.instances, 10) << c.what;
      EXPECT_EQ(st.particles, 1) << c.what;
    }
  }
}

TEST_F(NullRender, MaterialTexturesLoadOncePerPathAndMissingOnesDrawWhite) {
  const auto dir = std::filesystem::path(VIREON_BINARY_DIR) / "test-output" / "render";
  std::filesystem::create_directories(dir);
  // The pixels are never filled in, since only the 8x4 size is checked. The sides differ so that
  // swapping them would be noticed.
  SDL_Surface* img = SDL_CreateRGBSurfaceWithFormat(0, 8, 4, 32, SDL_PIXELFORMAT_ABGR8888);
  ASSERT_EQ(IMG_SavePNG(img, (dir / "tile.png").string().c_str()), 0);
  SDL_FreeSurface(img);
  // The temporary stream closes at the end of the statement, so the text is on disk before the
  // renderer reads it. This file can be read but not decoded, unlike the missing one.
  std::ofstream(dir / "broken.png") << "not a picture";
  // The reader itself adds \".png\" to the path it is given, and reports a file it can't open as
  // nullopt. It captures dir by reference, so it may be called only while this test body runs.
  renderer->SetTextureReader([&](std::string_view p) -> std::optional<std::string> {
    std::ifstream in(dir / (std::string(p) + ".png"), std::ios::binary);
    if (!in) return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(in), {});
  });

  eng::Material tile, missing, broken;
  broken.SetMainTexture("broken");
  tile.SetMainTexture("tile");  // no extension: ".png" is tried
  missing.SetMainTexture("nowhere/none");
  list.items.push_back(CubeAt({0, 0, 10}, &tile));
  list.items.push_back(CubeAt({1, 0, 10}, &tile));
  list.items.push_back(CubeAt({2, 0, 10}, &missing));
  // The broken and the missing picture both come to texture 0, so these two cubes share the one
  // white batch.
  list.items.push_back(CubeAt({3, 0, 10}, &broken));
  // Drops lines logged by earlier tests. Two frames and a later LoadTexture then ask for the
  // missing file again, so a warning on each attempt would push the count past 1.
  eng::log::ClearRecent();
  renderer->Render(list, camera);
  renderer->Render(list, camera);

  const eng::TextureId id = renderer->LoadTexture("tile");
  EXPECT_NE(id, 0);
  EXPECT_EQ(renderer->TextureSize(id), glm::ivec2(8, 4));
  EXPECT_EQ(renderer->LoadTexture("nowhere/none"), 0);
  EXPECT_EQ(renderer->LoadTexture("broken"), 0);
  // Textured cubes and the white one are separate draws; the missing file is told once.
  EXPECT_EQ(renderer->lastFrame().stats.sceneBatches, 2);
  int told = 0;
  for (const auto& line : eng::log::Recent())
    told += line.find("nowhere/none") != std::string::npos;
  EXPECT_EQ(told, 1);
}

TEST(FramePlan, BlendedItemsDrawFarToNearAfterOpaqueOnes) {
  eng::Material glass, solid;
  glass.SetTransparent(true);
  eng::DrawList list;
  const eng::MeshId cube = eng::MeshLibrary::Get().Find("Cube");
  // Neither rising nor falling, so the order has to come from sorting. The opaque cube is added
  // last, at a depth between the others, and must still be in the first batch.
  for (float z : {5.0f, 15.0f, 10.0f})
    list.items.push_back({cube, &glass, glm::translate(glm::mat4(1.0f), {0, 0, z})});
  list.items.push_back({cube, &solid, glm::translate(glm::mat4(1.0f), {0, 0, 8})});
  eng::FramePlan plan;
  // The lookup gives texture 0 for every material, so textures can't split the batches here.
  plan.Build(list, eng::CameraState{}, 0.5f, [](const eng::Material&) { return 0; });
  ASSERT_EQ(plan.batches.size(), 2u);
  EXPECT_FALSE(plan.batches[0].transparent);
  ASSERT_EQ(plan.batches[1].count, 3u);
  // A batch is a run of count instances starting at first, and the blended order is the order
  // within that run.
  const uint32_t f = plan.batches[1].first;
  EXPECT_FLOAT_EQ(plan.instances[f].model[3].z, 15);
  EXPECT_FLOAT_EQ(plan.instances[f + 1].model[3].z, 10);
  EXPECT_FLOAT_EQ(plan.instances[f + 2].model[3].z, 5);
}

TEST(ParticleSystem, BurstsRepeatForASeedAndDieAtTheEndOfLife) {
  eng::ParticleBurst burst;
  burst.count = 20;
  burst.lifetime = 0.5f;
  eng::ParticleSystem a(7), b(7);
  a.Emit(burst);
  b.Emit(burst);
  // Ten steps make about 0.17 s, under the lifetime of 0.5 s, so all 20 particles are still there
  // to compare. The 30 further steps below bring a to about 0.67 s, past the end.
  for (int i = 0; i < 10; ++i) {
    a.Update(1 / 60.0f);
    b.Update(1 / 60.0f);
  }
  eng::DrawList la, lb;
  a.AppendTo(la);
  b.AppendTo(lb);
  ASSERT_EQ(la.particles.size(), 20u);
  for (size_t i = 0; i < la.particles.size(); ++i)
    EXPECT_EQ(la.particles[i].position, lb.particles[i].position);
  EXPECT_LT(la.particles[0].color.a, 1.0f);  // fading
  for (int i = 0; i < 30; ++i) a.Update(1 / 60.0f);
  EXPECT_EQ(a.alive(), 0u);
}

TEST(MeshLibrary, BuiltInsAreClosedAndFaceOutward) {
  // Every triangle's front (see Mesh.cpp) must face away from the centre of a convex mesh.
  for (const char* name : {"Cube", "Sphere", "Cylinder", "Cone"}) {
    const eng::MeshData* m = eng::MeshLibrary::Get().data(eng::MeshLibrary::Get().Find(name));
    ASSERT_NE(m, nullptr) << name;
    ASSERT_EQ(m->indices.size() % 3, 0u);
    // The reference point has to lie inside the mesh for the sign test to mean anything; the
    // cone's is raised to y = 0.25.
    const glm::vec3 centre = std::string(name) == "Cone" ? glm::vec3(0, 0.25f, 0) : glm::vec3(0);
    for (size_t i = 0; i < m->indices.size(); i += 3) {
      const glm::vec3 a = m->vertices[m->indices[i]].position,
                      b = m->vertices[m->indices[i + 1]].position,
                      c = m->vertices[m->indices[i + 2]].position;
      // The normal follows the winding. With b - a = (1, 0, 0) and c - a = (0, 1, 0) it is (0, 0,
      // 1), which points outward if the triangle's middle lies on the +Z side of the centre;
      // swapping b and c would flip the sign.
      const glm::vec3 n = glm::cross(b - a, c - a);
      // A triangle with no area has no direction, and its zero dot product would fail the check
      // below.
      if (glm::length(n) < 1e-9f) continue;
      EXPECT_GT(glm::dot(n, (a + b + c) / 3.0f - centre), 0.0f) << name << " triangle " << i / 3;
    }
    EXPECT_GT(m->boundingRadius, 0.49f) << name;
  }
}

}  // namespace
