/*
 * Generates the built-in primitive meshes and keeps meshes in a list where the id is the index.
 * Builders append vertices first, then triangles that refer to them, and compute the bounding
 * radius last. The library's constructor adds the built-ins in a fixed order, so they take ids 0
 * to 5. Adding a name again keeps its id and raises its revision.
 */
#include "engine/render/Mesh.h"

#include <cmath>
#include <numbers>

namespace eng {
namespace {

constexpr float kPi = std::numbers::pi_v<float>;

// Orders a triangle so that its front face (clockwise on screen in our left-handed view) faces
// along `outward`. In a left-handed space that is the triangle whose right-handed cross product
// points outward, which is what GL counts as counter-clockwise, hence glFrontFace(GL_CW).
void AddTriangle(MeshData& m, uint32_t a, uint32_t b, uint32_t c, const glm::vec3& outward) {
  const glm::vec3& pa = m.vertices[a].position;
  const glm::vec3 n = glm::cross(m.vertices[b].position - pa, m.vertices[c].position - pa);
  // Callers may list corners in either order, since swapping two of them reverses the winding. A
  // dot product of exactly zero keeps the order given.
  if (glm::dot(n, outward) < 0.0f) std::swap(b, c);
  m.indices.insert(m.indices.end(), {a, b, c});
}

uint32_t AddVertex(MeshData& m, glm::vec3 p, glm::vec3 n, glm::vec2 uv) {
  m.vertices.push_back({p, n, uv});
  return static_cast<uint32_t>(m.vertices.size() - 1);
}

void Finish(MeshData& m) {
  // The radius is measured from the mesh origin, not from the middle of its vertices: a cone
  // standing on y = 0 with its tip at y = 1 gets 1. Vertices added after this call would not be
  // counted.
  float r = 0.0f;
  for (const Vertex& v : m.vertices) r = std::max(r, glm::length(v.position));
  m.boundingRadius = r;
}

// A flat quad from a centre, a right axis and an up axis (half extents included).
void AddFace(MeshData& m, glm::vec3 c, glm::vec3 right, glm::vec3 up, glm::vec3 normal) {
  uint32_t bl = AddVertex(m, c - right - up, normal, {0, 0});
  uint32_t br = AddVertex(m, c + right - up, normal, {1, 0});
  uint32_t tr = AddVertex(m, c + right + up, normal, {1, 1});
  uint32_t tl = AddVertex(m, c - right + up, normal, {0, 1});
  AddTriangle(m, bl, br, tr, normal);
  AddTriangle(m, bl, tr, tl, normal);
}

// Caps and sides of a solid of revolution around Y.
void AddCap(MeshData& m, float y, float radius, int segments, float facing) {
  const glm::vec3 n{0, facing, 0};
  uint32_t centre = AddVertex(m, {0, y, 0}, n, {0.5f, 0.5f});
  uint32_t first = static_cast<uint32_t>(m.vertices.size());
  // The rim has segments + 1 vertices, the last lying on the first, so the triangle loop can use i
  // + 1 without wrapping round.
  for (int i = 0; i <= segments; ++i) {
    float a = 2 * kPi * i / segments;
    float x = std::sin(a), z = std::cos(a);
    AddVertex(m, {x * radius, y, z * radius}, n, {0.5f + 0.5f * x, 0.5f + 0.5f * z});
  }
  for (int i = 0; i < segments; ++i) AddTriangle(m, centre, first + i, first + i + 1, n);
}

}  // namespace

namespace meshes {

MeshData Cube() {
  MeshData m;
  const float h = 0.5f;
  // Each right axis points to the viewer's right when the face is seen from outside, so textures
  // are not mirrored. Faces share no vertices, which keeps their normals flat: 24 vertices in all.
  AddFace(m, {0, 0, h}, {-h, 0, 0}, {0, h, 0}, {0, 0, 1});
  AddFace(m, {0, 0, -h}, {h, 0, 0}, {0, h, 0}, {0, 0, -1});
  AddFace(m, {h, 0, 0}, {0, 0, h}, {0, h, 0}, {1, 0, 0});
  AddFace(m, {-h, 0, 0}, {0, 0, -h}, {0, h, 0}, {-1, 0, 0});
  AddFace(m, {0, h, 0}, {h, 0, 0}, {0, 0, h}, {0, 1, 0});
  AddFace(m, {0, -h, 0}, {h, 0, 0}, {0, 0, -h}, {0, -1, 0});
  Finish(m);
  return m;
}

MeshData Quad() {
  MeshData m;
  AddFace(m, {0, 0, 0}, {0.5f, 0, 0}, {0, 0.5f, 0}, {0, 0, -1});
  Finish(m);
  return m;
}

MeshData Plane() {
  MeshData m;
  const int cells = 10;
  const glm::vec3 n{0, 1, 0};
  for (int z = 0; z <= cells; ++z)
    for (int x = 0; x <= cells; ++x)
      AddVertex(m, {x - 5.0f, 0, z - 5.0f}, n, {x / float(cells), z / float(cells)});
  for (int z = 0; z < cells; ++z)
    for (int x = 0; x < cells; ++x) {
      // Rows hold cells + 1 = 11 vertices. For x = 2, z = 1 the cell's corners are 13 and 14, with
      // 24 and 25 in the next row.
      uint32_t i = z * (cells + 1) + x;
      AddTriangle(m, i, i + 1, i + cells + 2, n);
      AddTriangle(m, i, i + cells + 2, i + cells + 1, n);
    }
  Finish(m);
  return m;
}

MeshData Sphere(int segments, int rings) {
  MeshData m;
  for (int r = 0; r <= rings; ++r) {
    float phi = kPi * r / rings;
    // The seam column is stored twice, with u = 0 and u = 1; sharing it would squeeze the whole
    // texture backwards into the last segment.
    for (int s = 0; s <= segments; ++s) {
      float theta = 2 * kPi * s / segments;
      glm::vec3 n{std::sin(phi) * std::sin(theta), std::cos(phi), std::sin(phi) * std::cos(theta)};
      AddVertex(m, n * 0.5f, n, {s / float(segments), 1.0f - r / float(rings)});
    }
  }
  for (int r = 0; r < rings; ++r)
    for (int s = 0; s < segments; ++s) {
      uint32_t a = r * (segments + 1) + s, b = a + segments + 1;
      glm::vec3 out = m.vertices[a].normal + m.vertices[b + 1].normal;
      // A pole row is a single point repeated, so one triangle of each cell there has no area and
      // is skipped. With 4 segments and 3 rings this leaves 4 + 8 + 4 = 16 triangles.
      if (r != 0) AddTriangle(m, a, b, a + 1, out);
      if (r != rings - 1) AddTriangle(m, a + 1, b, b + 1, out);
    }
  Finish(m);
  return m;
}

MeshData Cylinder(int segments) {
  MeshData m;
  const float radius = 0.5f, h = 1.0f;
  uint32_t first = static_cast<uint32_t>(m.vertices.size());
  for (int i = 0; i <= segments; ++i) {
    float a = 2 * kPi * i / segments;
    glm::vec3 n{std::sin(a), 0, std::cos(a)};
    AddVertex(m, n * radius + glm::vec3(0, -h, 0), n, {i / float(segments), 0});
    AddVertex(m, n * radius + glm::vec3(0, h, 0), n, {i / float(segments), 1});
  }
  for (int i = 0; i < segments; ++i) {
    // Bottom and top vertices alternate, so a step of one segment is two indices: i = 3 gives b0 =
    // 6, t0 = 7, b1 = 8, t1 = 9.
    uint32_t b0 = first + 2 * i, t0 = b0 + 1, b1 = b0 + 2, t1 = b0 + 3;
    glm::vec3 out = m.vertices[b0].normal + m.vertices[b1].normal;
    AddTriangle(m, b0, b1, t1, out);
    AddTriangle(m, b0, t1, t0, out);
  }
  // Caps bring their own rim vertices with vertical normals, so the edge to the side stays sharp.
  AddCap(m, h, radius, segments, 1);
  AddCap(m, -h, radius, segments, -1);
  Finish(m);
  return m;
}

MeshData Cone(int segments) {
  MeshData m;
  const float radius = 0.5f, h = 1.0f;
  // Side normals lean up by the slope so the light falls evenly along the cone.
  const float slope = radius / h;
  for (int i = 0; i < segments; ++i) {
    float a0 = 2 * kPi * i / segments, a1 = 2 * kPi * (i + 1) / segments, am = (a0 + a1) / 2;
    auto normal = [&](float a) {
      return glm::normalize(glm::vec3(std::sin(a), slope, std::cos(a)));
    };
    uint32_t v0 = AddVertex(m, {std::sin(a0) * radius, 0, std::cos(a0) * radius}, normal(a0),
                            {i / float(segments), 0});
    uint32_t v1 = AddVertex(m, {std::sin(a1) * radius, 0, std::cos(a1) * radius}, normal(a1),
                            {(i + 1) / float(segments), 0});
    // Each segment has its own tip vertex, because one shared tip could not hold a different
    // normal per side. It takes the middle angle: with 4 segments, the first tip faces 45 degrees
    // and has u = 0.125.
    uint32_t tip = AddVertex(m, {0, h, 0}, normal(am), {(i + 0.5f) / segments, 1});
    AddTriangle(m, v0, v1, tip, normal(am));
  }
  AddCap(m, 0, radius, segments, -1);
  Finish(m);
  return m;
}

}  // namespace meshes

MeshLibrary& MeshLibrary::Get() {
  static MeshLibrary library;
  return library;
}

MeshLibrary::MeshLibrary() {
  Add("Cube", meshes::Cube());
  Add("Quad", meshes::Quad());
  Add("Plane", meshes::Plane());
  Add("Sphere", meshes::Sphere());
  Add("Cylinder", meshes::Cylinder());
  Add("Cone", meshes::Cone());
}

MeshId MeshLibrary::Find(std::string_view name) const {
  for (size_t i = 0; i < meshes_.size(); ++i)
    if (meshes_[i].name == name) return static_cast<MeshId>(i);
  return kNoMesh;
}

MeshId MeshLibrary::Add(std::string name, MeshData data) {
  // Names stay unique because an existing one is overwritten in place, so ids already handed out
  // remain valid.
  if (MeshId id = Find(name); id != kNoMesh) {
    meshes_[id].data = std::move(data);
    // Whoever remembers the revision can tell from a different number that the data was replaced.
    ++meshes_[id].revision;
    return id;
  }
  meshes_.push_back({std::move(name), std::move(data), 0});
  return static_cast<MeshId>(meshes_.size() - 1);
}

const MeshData* MeshLibrary::data(MeshId id) const {
  if (id < 0 || id >= count()) return nullptr;
  return &meshes_[id].data;
}

const std::string& MeshLibrary::name(MeshId id) const {
  // Static, so the returned reference outlives the call.
  static const std::string empty;
  if (id < 0 || id >= count()) return empty;
  return meshes_[id].name;
}

int MeshLibrary::revision(MeshId id) const {
  // An unknown id gives the same 0 as a mesh that was never replaced.
  if (id < 0 || id >= count()) return 0;
  return meshes_[id].revision;
}

}  // namespace eng
