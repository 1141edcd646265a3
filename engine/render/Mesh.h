#pragma once
// Mesh data on the CPU and the library of named meshes. Built-in primitives are generated in
// code, unit-sized and centred on the origin, in the engine's left-handed space (Y up, +Z
// forward). Backends upload a mesh the first time they draw it and key it by MeshId.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

namespace eng {

struct Vertex {
  glm::vec3 position{0.0f};
  glm::vec3 normal{0.0f, 1.0f, 0.0f};
  glm::vec2 uv{0.0f};
};

/// Triangles whose front face is clockwise as seen from outside (seen on screen).
struct MeshData {
  std::vector<Vertex> vertices;
  std::vector<uint32_t> indices;
  float boundingRadius = 0.0f;  ///< Radius around the origin holding every vertex (local units)
};

using MeshId = int;  ///< Index into the MeshLibrary; -1 means no mesh.
constexpr MeshId kNoMesh = -1;

/// Named meshes. The built-in names are "Cube", "Quad", "Plane", "Sphere", "Cylinder", "Cone".
class MeshLibrary {
 public:
  /// The process-wide library, created with the built-in meshes.
  static MeshLibrary& Get();

  /// Id for a name, or kNoMesh when unknown.
  MeshId Find(std::string_view name) const;
  /// Adds (or replaces) a mesh under a name; returns its id. Replacing keeps the id.
  MeshId Add(std::string name, MeshData data);
  /// The mesh of an id; nullptr when out of range.
  const MeshData* data(MeshId id) const;
  const std::string& name(MeshId id) const;
  /// Bumped when a mesh is replaced, so backends re-upload.
  int revision(MeshId id) const;
  int count() const { return static_cast<int>(meshes_.size()); }

 private:
  MeshLibrary();
  struct Entry {
    std::string name;
    MeshData data;
    int revision = 0;
  };
  std::vector<Entry> meshes_;
};

namespace meshes {
/// 1×1×1 box with flat faces.
MeshData Cube();
/// 1×1 square in the XY plane facing -Z (towards a camera looking along +Z).
MeshData Quad();
/// 10×10 square in the XZ plane facing up, 10×10 cells.
MeshData Plane();
/// Sphere of diameter 1.
MeshData Sphere(int segments = 24, int rings = 16);
/// Cylinder of diameter 1 and height 2 along Y, with caps.
MeshData Cylinder(int segments = 24);
/// Cone of base diameter 1 and height 1 along Y, tip up, with a base cap.
MeshData Cone(int segments = 24);
}  // namespace meshes

}  // namespace eng
