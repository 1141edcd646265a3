/*
 * Lays out a zig-zag level once, then turns a time into a draw list and a camera. The constructor
 * fills the materials, the static items and the path; Frame copies the statics and adds the line,
 * its tail, particles and UI. The head's place depends only on the time passed in, but the
 * particles carry over from call to call. Frame needs a path of at least one point.
 */
#include "LevelScene.h"

#include <glm/gtc/matrix_transform.hpp>

#include "engine/render/RenderSettings.h"

namespace bench {
namespace {

glm::mat4 Box(glm::vec3 pos, glm::vec3 scale) {
  // The scale acts first, so the position is not scaled with it.
  return glm::scale(glm::translate(glm::mat4(1.0f), pos), scale);
}

// Euler degrees applied Z, then X, then Y.
glm::quat Euler(glm::vec3 deg) {
  glm::vec3 r = glm::radians(deg);
  return glm::angleAxis(r.y, glm::vec3(0, 1, 0)) * glm::angleAxis(r.x, glm::vec3(1, 0, 0)) *
         glm::angleAxis(r.z, glm::vec3(0, 0, 1));
}

}  // namespace

LevelScene::LevelScene(int tiles) {
  auto make = [&](const char* name, eng::Color c) {
    auto m = std::make_shared<eng::Material>(name);
    m->SetColor(c);
    // Order matters: Frame takes the gem's colour from index 4 and the line's material from the
    // back.
    materials.push_back(m);
    return m.get();
  };
  const eng::Material* tileA = make("TileA", eng::ColorFromBytes(236, 226, 205));
  const eng::Material* tileB = make("TileB", eng::ColorFromBytes(214, 200, 176));
  const eng::Material* wall = make("Wall", eng::ColorFromBytes(120, 170, 200));
  const eng::Material* tree = make("Tree", eng::ColorFromBytes(92, 170, 120));
  const eng::Material* gem = make("Gem", eng::ColorFromBytes(90, 220, 255));
  make("Line", eng::ColorFromBytes(255, 120, 80));

  const eng::MeshId cube = eng::MeshLibrary::Get().Find("Cube");
  const eng::MeshId cone = eng::MeshLibrary::Get().Find("Cone");
  const eng::MeshId sphere = eng::MeshLibrary::Get().Find("Sphere");
  const eng::MeshId cylinder = eng::MeshLibrary::Get().Find("Cylinder");

  // Runs of 4..11 tiles alternating between +Z and +X, as the line's two headings.
  glm::vec3 p(0.0f);
  bool alongZ = true;
  int run = 0, runLength = 6;
  for (int i = 0; i < tiles; ++i) {
    path.push_back(p);
    statics.push_back(
        {cube, (i / 2) % 2 ? tileA : tileB, Box(p - glm::vec3(0, 0.5f, 0), {1, 1, 1})});
    const glm::vec3 side = alongZ ? glm::vec3(1, 0, 0) : glm::vec3(0, 0, 1);
    if (i % 3 == 0)
      statics.push_back(
          {cube, wall, Box(p + side * 2.5f + glm::vec3(0, 0.2f, 0), {0.6f, 1.4f, 0.6f})});
    if (i % 7 == 0) {
      statics.push_back(
          {cone, tree, Box(p - side * 3.0f + glm::vec3(0, 0.0f, 0), {0.9f, 1.8f, 0.9f})});
      statics.push_back(
          {cylinder, wall, Box(p - side * 3.0f + glm::vec3(0, -0.3f, 0), {0.3f, 0.3f, 0.3f})});
    }
    if (i % 11 == 5)
      statics.push_back({sphere, gem, Box(p + glm::vec3(0, 0.6f, 0), {0.4f, 0.4f, 0.4f})});
    if (++run >= runLength) {
      run = 0;
      // The first run ends at i = 5, so the next is 4 + 35 % 8 = 7 tiles long.
      runLength = 4 + (i * 7) % 8;
      alongZ = !alongZ;
    }
    p += alongZ ? glm::vec3(0, 0, 1) : glm::vec3(1, 0, 0);
  }
}

eng::CameraState LevelScene::Frame(float t, eng::DrawList& list) {
  list.Clear();
  list.items = statics;
  const eng::MeshId cube = eng::MeshLibrary::Get().Find("Cube");
  const eng::Material* line = materials.back().get();

  // The line covers 10 tiles a second; its tail is one stretched box per straight run.
  const float pos = std::min(t * 10.0f, float(path.size() - 1));
  const int index = int(pos);
  // The second index is clamped, so on the last tile both ends of the mix are the same point.
  const glm::vec3 head = glm::mix(path[index], path[std::min<size_t>(index + 1, path.size() - 1)],
                                  pos - float(index)) +
                         glm::vec3(0, 0.5f, 0);
  list.items.push_back({cube, line, Box(head, {1, 1, 1})});
  int corner = index;
  glm::vec3 segEnd = head;
  for (int seg = 0; seg < 40 && corner > 0; ++seg) {
    int start = corner;
    // Path steps are whole units, so comparing directions with == is exact. At t = 1 the index is
    // 10 and the walk back stops at the corner, point 5.
    const glm::vec3 dir = path[start] - path[start - 1];
    while (start > 0 && path[start] - path[start - 1] == dir) --start;
    const glm::vec3 a = path[start] + glm::vec3(0, 0.5f, 0);
    const glm::vec3 centre = (a + segEnd) * 0.5f;
    // The added 1 gives the box its thickness and carries it half a unit past both ends. From (0,
    // 0.5, 5) to (5, 0.5, 5) the extent is (6, 1, 1).
    const glm::vec3 extent = glm::abs(segEnd - a) + glm::vec3(1.0f);
    list.items.push_back({cube, line, Box(centre, extent)});
    segEnd = a;
    corner = start;
  }

  // The same test places the gems, so bursts rise from gem tiles. It holds on every frame the head
  // spends on such a tile; the alive limit stops further bursts.
  if (index % 11 == 5 && particles.alive() < 64) {
    eng::ParticleBurst burst;
    burst.position = path[index] + glm::vec3(0, 1.2f, 0);
    burst.speed = 6.0f;
    burst.upward = 0.8f;
    burst.size = 0.35f;
    burst.color = materials[4]->color();
    particles.Emit(burst);
  }
  // A fixed step per call, whatever t is: skipping or repeating calls changes the particles.
  particles.Update(1.0f / 60.0f);
  particles.AppendTo(list);

  // A sliver of UI: a top bar and a round-ish button.
  list.ui.push_back({{0, 0, 720, 96}, {0, 0, 0, 0.35f}});
  list.ui.push_back({{300, 1100, 120, 120}, {1, 1, 1, 0.8f}});

  eng::CameraState cam;
  const glm::quat rig = Euler({45, 45, 0});
  cam.rotation = rig;
  // Works out to the head plus about (-12.5, 17.7, -12.5).
  cam.position = head + rig * glm::vec3(0, 0, -25.0f);
  cam.fieldOfView = 60.0f;
  cam.backgroundColor = eng::ColorFromBytes(250, 196, 150);
  return cam;
}

}  // namespace bench
