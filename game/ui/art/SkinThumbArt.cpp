// Thumbnails of the line skins, ray traced from the skin models themselves
// (content/Skin/prefab/skin_<Name>.json: primitives with positions, Euler rotations, scales and
// colours), so a model change shows in the skin panel with the next build. Resources
// "UI/skin_<Name>"; the plain skin ("Common") is the line's own box.
#include <nlohmann/json.hpp>

#include <array>
#include <cmath>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "game/ui/art/ArtKit.h"

using namespace uiart;

namespace {

// One type serves as point, direction, scale and colourless normal. Nothing in it says which, so
// the caller picks M34::Point when the translation must apply and M34::Dir when it must not.
struct V3 {
  float x = 0, y = 0, z = 0;
};
V3 operator+(V3 a, V3 b) {
  return {a.x + b.x, a.y + b.y, a.z + b.z};
}
V3 operator-(V3 a, V3 b) {
  return {a.x - b.x, a.y - b.y, a.z - b.z};
}
V3 operator*(V3 a, float s) {
  return {a.x * s, a.y * s, a.z * s};
}
float Dot(V3 a, V3 b) {
  return a.x * b.x + a.y * b.y + a.z * b.z;
}
V3 Cross(V3 a, V3 b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
// A zero vector comes back unchanged instead of being divided by zero.
V3 Norm(V3 a) {
  const float l = std::sqrt(Dot(a, a));
  return l > 0 ? a * (1 / l) : a;
}

/// A 3x4 affine matrix, rows.
struct M34 {
  // The default is the identity, so M34{} can stand as the parent of a root object. Column 3 holds
  // the translation.
  float m[3][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}};
  V3 Point(V3 p) const {
    return {m[0][0] * p.x + m[0][1] * p.y + m[0][2] * p.z + m[0][3],
            m[1][0] * p.x + m[1][1] * p.y + m[1][2] * p.z + m[1][3],
            m[2][0] * p.x + m[2][1] * p.y + m[2][2] * p.z + m[2][3]};
  }
  // Leaves out the translation. The length is not kept under scaling, and Render relies on that.
  V3 Dir(V3 d) const {
    return {m[0][0] * d.x + m[0][1] * d.y + m[0][2] * d.z,
            m[1][0] * d.x + m[1][1] * d.y + m[1][2] * d.z,
            m[2][0] * d.x + m[2][1] * d.y + m[2][2] * d.z};
  }
};
// The product applies b first, then a. The missing fourth row counts as 0 0 0 1, so a's
// translation enters the last column alone.
M34 Mul(const M34& a, const M34& b) {
  M34 r;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 4; ++j) {
      float s = j == 3 ? a.m[i][3] : 0;
      for (int k = 0; k < 3; ++k) s += a.m[i][k] * b.m[k][j];
      r.m[i][j] = s;
    }
  return r;
}
M34 Inverse(const M34& a) {
  // Inverse of the 3x3 part, then the translation.
  const float(*m)[4] = a.m;
  const float det = m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) -
                    m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
                    m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
  // A matrix that flattens space gets an all-zero inverse instead of infinities. Rays through it
  // have no direction and Hit finds nothing, so a part with a zero scale on one axis is simply not
  // drawn.
  const float d = std::abs(det) > 1e-12f ? 1 / det : 0;
  M34 r;
  r.m[0][0] = (m[1][1] * m[2][2] - m[1][2] * m[2][1]) * d;
  r.m[0][1] = (m[0][2] * m[2][1] - m[0][1] * m[2][2]) * d;
  r.m[0][2] = (m[0][1] * m[1][2] - m[0][2] * m[1][1]) * d;
  r.m[1][0] = (m[1][2] * m[2][0] - m[1][0] * m[2][2]) * d;
  r.m[1][1] = (m[0][0] * m[2][2] - m[0][2] * m[2][0]) * d;
  r.m[1][2] = (m[0][2] * m[1][0] - m[0][0] * m[1][2]) * d;
  r.m[2][0] = (m[1][0] * m[2][1] - m[1][1] * m[2][0]) * d;
  r.m[2][1] = (m[0][1] * m[2][0] - m[0][0] * m[2][1]) * d;
  r.m[2][2] = (m[0][0] * m[1][1] - m[0][1] * m[1][0]) * d;
  const V3 t{m[0][3], m[1][3], m[2][3]};
  // The inverse of A x + t is A^-1 x - A^-1 t, so the 3x3 part of r must be complete before this
  // line.
  const V3 it = r.Dir(t) * -1;
  r.m[0][3] = it.x;
  r.m[1][3] = it.y;
  r.m[2][3] = it.z;
  return r;
}
/// Position, Euler rotation (degrees, applied Z, then X, then Y) and scale.
M34 Trs(V3 p, V3 e, V3 s) {
  const float k = 3.14159265f / 180;
  const float cx = std::cos(e.x * k), sx = std::sin(e.x * k), cy = std::cos(e.y * k),
              sy = std::sin(e.y * k), cz = std::cos(e.z * k), sz = std::sin(e.z * k);
  const float rz[3][3] = {{cz, -sz, 0}, {sz, cz, 0}, {0, 0, 1}};
  const float rx[3][3] = {{1, 0, 0}, {0, cx, -sx}, {0, sx, cx}};
  const float ry[3][3] = {{cy, 0, sy}, {0, 1, 0}, {-sy, 0, cy}};
  // Builds Ry * Rx * Rz. The rightmost factor meets the vector first, which gives the order Z, X,
  // Y.
  float yx[3][3] = {}, r[3][3] = {};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      for (int q = 0; q < 3; ++q) yx[i][j] += ry[i][q] * rx[q][j];
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      for (int q = 0; q < 3; ++q) r[i][j] += yx[i][q] * rz[q][j];
  M34 o;
  const float sc[3] = {s.x, s.y, s.z};
  for (int i = 0; i < 3; ++i) {
    // Scaling the columns means the scale acts before the rotation, along the part's own axes.
    for (int j = 0; j < 3; ++j) o.m[i][j] = r[i][j] * sc[j];
  }
  o.m[0][3] = p.x;
  o.m[1][3] = p.y;
  o.m[2][3] = p.z;
  return o;
}

// Hit fixes the unit sizes: the cube and sphere span -0.5 to 0.5, the cylinder has radius 0.5 and
// runs from y -1 to 1, and the cone has its base of radius 0.5 at y 0 and its tip at y 1.
enum class Shape { Cube, Sphere, Cylinder, Cone };
struct Part {
  Shape shape;
  M34 toLocal, toWorld;
  Rgba color;
};

/// Nearest hit of a unit primitive along o + t d (local space): t and the local normal.
std::optional<std::pair<float, V3>> Hit(Shape s, V3 o, V3 d) {
  std::optional<std::pair<float, V3>> best;
  auto take = [&](float t, V3 n) {
    // Hits behind the origin or practically on it are dropped, and on equal distances the first
    // one found stays.
    if (t > 1e-4f && (!best || t < best->first)) best = std::make_pair(t, n);
  };
  switch (s) {
    case Shape::Cube: {
      // Slab test: t0 is the latest entry into the three pairs of faces and t1 the earliest exit.
      // From (0, 0, 3) along (0, 0, -1), x and y set no limit, z gives 3.5 and 2.5, swapped to
      // enter at 2.5 with normal +z.
      float t0 = -1e30f, t1 = 1e30f;
      V3 n0;
      const float oo[3] = {o.x, o.y, o.z}, dd[3] = {d.x, d.y, d.z};
      for (int a = 0; a < 3; ++a) {
        // A ray parallel to a pair of faces misses the cube if it starts outside them. Otherwise
        // this axis sets no limit, and the division below must be skipped.
        if (std::abs(dd[a]) < 1e-9f) {
          if (std::abs(oo[a]) > 0.5f) return std::nullopt;
          continue;
        }
        float ta = (-0.5f - oo[a]) / dd[a], tb = (0.5f - oo[a]) / dd[a];
        float sign = -1;
        if (ta > tb) std::swap(ta, tb), sign = 1;
        if (ta > t0) {
          t0 = ta;
          n0 = {a == 0 ? sign : 0, a == 1 ? sign : 0, a == 2 ? sign : 0};
        }
        t1 = std::min(t1, tb);
      }
      if (t0 <= t1) take(t0, n0);
      break;
    }
    case Shape::Sphere: {
      // The quadratic uses half of the usual b, so the factors 2 and 4 drop out. The division by a
      // stays, because d is not of unit length after a scaled transform.
      const float b = Dot(o, d), c = Dot(o, o) - 0.25f, a = Dot(d, d);
      const float disc = b * b - a * c;
      if (disc >= 0) {
        const float t = (-b - std::sqrt(disc)) / a;
        // For a sphere around the origin the hit point itself is the normal's direction. Normals
        // may leave here unnormalised, as Render normalises them.
        take(t, o + d * t);
      }
      break;
    }
    case Shape::Cylinder:
    case Shape::Cone: {
      const bool cone = s == Shape::Cone;
      const float y0 = cone ? 0.f : -1.f, y1 = 1.f;
      // Side: x^2 + z^2 = r(y)^2 with r = 0.5 (cylinder) or 0.5 (1 - y) (cone).
      float a, b, c;
      if (!cone) {
        a = d.x * d.x + d.z * d.z;
        b = o.x * d.x + o.z * d.z;
        c = o.x * o.x + o.z * o.z - 0.25f;
      } else {
        const float k = 0.25f;  // (r/h)^2
        // Height is measured down from the tip: 1 - y becomes oy - t d.y, hence the plus sign in
        // b.
        const float oy = 1 - o.y;
        a = d.x * d.x + d.z * d.z - k * d.y * d.y;
        b = o.x * d.x + o.z * d.z + k * oy * d.y;
        c = o.x * o.x + o.z * o.z - k * oy * oy;
      }
      // For a cylinder this is zero when the ray runs along the axis, where just the caps can be
      // hit.
      if (std::abs(a) > 1e-9f) {
        const float disc = b * b - a * c;
        if (disc >= 0)
          for (float sg : {-1.f, 1.f}) {
            // Both roots are tried because the nearer one may lie beyond the ends of the shape
            // while the farther one is on it. For the cone the height check also removes the
            // mirrored half above the tip.
            const float t = (-b + sg * std::sqrt(disc)) / a;
            const V3 p = o + d * t;
            if (p.y >= y0 && p.y <= y1)
              take(t, cone ? Norm(V3{p.x, 0.25f * (1 - p.y), p.z}) : V3{p.x, 0, p.z});
          }
      }
      // The cone has just its base to close, the cylinder both ends.
      for (float cy : cone ? std::vector<float>{0.f} : std::vector<float>{-1.f, 1.f}) {
        if (std::abs(d.y) < 1e-9f) continue;
        const float t = (cy - o.y) / d.y;
        const V3 p = o + d * t;
        if (p.x * p.x + p.z * p.z <= 0.25f)
          take(t, V3{0, cy < 0.5f && (cone || cy < 0) ? -1.f : 1.f, 0});
      }
      break;
    }
  }
  return best;
}

// A missing key, a non-array or fewer than three elements gives def, and elements after the third
// are ignored. A string among the first three makes get throw.
V3 ReadV3(const nlohmann::json& j, const char* key, V3 def) {
  if (!j.contains(key) || !j[key].is_array() || j[key].size() < 3) return def;
  return {j[key][0].get<float>(), j[key][1].get<float>(), j[key][2].get<float>()};
}

// Walks the object tree depth first. Each object's matrix is its parent's times its own, so
// children inherit position, rotation and scale. An object without a mesh still passes its matrix
// on.
void Collect(const nlohmann::json& o, const M34& parent, std::vector<Part>& out) {
  const M34 world = Mul(parent, Trs(ReadV3(o, "position", {}), ReadV3(o, "rotation", {}),
                                    ReadV3(o, "scale", {1, 1, 1})));
  if (o.contains("components"))
    for (const auto& c : o["components"]) {
      if (c.value("type", "") != "MeshRenderer") continue;
      const std::string mesh = c.value("mesh", "Cube");
      // An unknown mesh name is drawn as a cube.
      Shape s = Shape::Cube;
      if (mesh == "Sphere") s = Shape::Sphere;
      if (mesh == "Cylinder") s = Shape::Cylinder;
      if (mesh == "Cone") s = Shape::Cone;
      // White is used when no colour is given. Parts are opaque: a fourth colour value is ignored.
      Rgba col{1, 1, 1, 1};
      if (c.contains("color") && c["color"].size() >= 3)
        col = {c["color"][0].get<float>(), c["color"][1].get<float>(), c["color"][2].get<float>(),
               1};
      out.push_back({s, Inverse(world), world, col});
    }
  if (o.contains("children"))
    for (const auto& ch : o["children"]) Collect(ch, world, out);
}

// Casts nine parallel rays per pixel against every part, shades the nearest hit and averages into
// px, which is then painted over the shadow. The cost grows with the number of parts, at 331776
// rays each.
Picture Render(const std::vector<Part>& parts) {
  const int S = 192, SS = 3;
  Picture pic(S, S);
  // Three quarters from the front (+Z), a little above: how the line is seen in play.
  const V3 eye{1.5f, 1.15f, 3.2f}, target{0, 0.02f, 0};
  // The order of the operands decides the handedness: right comes out near (-0.91, 0, 0.42), so
  // world -X lies on the right of the picture. Swapping them would mirror it.
  const V3 fwd = Norm(target - eye), right = Norm(Cross(V3{0, 1, 0}, fwd)), up = Cross(fwd, right);
  const float half = 0.95f;  // half the view's width in world units (orthographic)
  // With parallel rays the direction to the viewer is the same everywhere, so one halfway vector
  // serves all pixels.
  const V3 light = Norm(V3{-0.5f, 1.0f, 0.8f}), halfway = Norm(light + fwd * -1);
  std::vector<Rgba> px(size_t(S) * S, Rgba{0, 0, 0, 0});
  for (int y = 0; y < S; ++y)
    for (int x = 0; x < S; ++x) {
      Rgba acc{0, 0, 0, 0};
      for (int sy = 0; sy < SS; ++sy)
        for (int sx = 0; sx < SS; ++sx) {
          // Samples sit at 1/6, 1/2 and 5/6 of a pixel. The first one of column 0 gives u =
          // -0.948, just inside the left edge at -0.95. In v the sign is turned because rows run
          // downwards.
          const float u = ((x + (sx + 0.5f) / SS) / S * 2 - 1) * half;
          const float v = (1 - (y + (sy + 0.5f) / SS) / S * 2) * half;
          const V3 o = eye + right * u + up * v;
          float bestT = 1e30f;
          V3 n;
          Rgba col{};
          for (const Part& p : parts) {
            // The local direction must not be normalised: then t means the same distance along fwd
            // for every part, and bestT can compare hits from differently scaled parts.
            const V3 lo = p.toLocal.Point(o), ld = p.toLocal.Dir(fwd);
            if (auto h = Hit(p.shape, lo, ld); h && h->first < bestT) {
              bestT = h->first;
              // Normals go back to world space through the inverse transpose.
              const V3 ln = h->second;
              const auto& m = p.toLocal.m;
              n = Norm(V3{m[0][0] * ln.x + m[1][0] * ln.y + m[2][0] * ln.z,
                          m[0][1] * ln.x + m[1][1] * ln.y + m[2][1] * ln.z,
                          m[0][2] * ln.x + m[1][2] * ln.y + m[2][2] * ln.z});
              col = p.color;
            }
          }
          // A miss adds neither colour nor alpha, so acc.a counts the hits and the outline gets
          // soft edges.
          if (bestT >= 1e29f) continue;
          // Turns the normal towards the viewer, so a surface hit from its inner side is lit as
          // well.
          if (Dot(n, fwd) > 0) n = n * -1;
          const float diff = std::max(0.f, Dot(n, light));
          const float highlight = std::pow(std::max(0.f, Dot(n, halfway)), 40.f) * 0.35f;
          const float rim = std::pow(1 - std::abs(Dot(n, fwd)), 3.f) * 0.15f;
          // Brightness runs from 0.42 facing away from the light to 1.04 facing it, hence the
          // clamp on each channel below.
          const float k = 0.42f + 0.62f * diff;
          acc.r += std::min(1.f, col.r * k + highlight + rim);
          acc.g += std::min(1.f, col.g * k + highlight + rim);
          acc.b += std::min(1.f, col.b * k + highlight + rim);
          acc.a += 1;
        }
      // Divides by all nine samples, not by the hits. Three hits of full white give colour 1/3 and
      // alpha 1/3, which the last Fill turns back into white at alpha 1/3.
      const float n = SS * SS;
      px[size_t(y) * S + x] = {acc.r / n, acc.g / n, acc.b / n, acc.a / n};
    }
  // A soft shadow on the ground, then the model over it.
  pic.Fill([&](P p) { return std::hypot((p.x - S * 0.5f) / 1.9f, p.y - S * 0.86f) - 18; },
           Hex(0x000000, 0.22f), 10);
  // A constant distance far inside the shape covers the whole picture, leaving the colour function
  // to decide what shows. It truncates p to a pixel index, so p must stay within 0 to S on both
  // axes.
  pic.Fill([&](P p) { return -1e3f + 0 * p.x; },
           [&](P p) {
             const Rgba c = px[size_t(p.y) * S + size_t(p.x)];
             // Premultiplied sum back to straight colour.
             return c.a > 0 ? Rgba{c.r / c.a, c.g / c.a, c.b / c.a, c.a} : Rgba{0, 0, 0, 0};
           });
  return pic;
}

// A model that cannot be read is reported on stderr but still yields a picture, with the shadow
// alone.
Picture Thumb(const std::string& name) {
  std::vector<Part> parts;
  if (name == "Common") {
    // The plain line: the head's box in level 0's colour.
    const M34 w = Trs({}, {}, {1, 1, 1});
    parts.push_back({Shape::Cube, Inverse(w), w, Hex(0xFFB031)});
  } else {
    std::ifstream in(std::string(VIREON_SKIN_DIR) + "/skin_" + name + ".json");
    // With exceptions off, a missing file or broken JSON yields a discarded value, which the
    // is_object check catches.
    const auto j = nlohmann::json::parse(in, nullptr, false);
    if (j.is_object() && j.contains("objects") && !j["objects"].empty())
      Collect(j["objects"][0], M34{}, parts);
    else
      std::fprintf(stderr, "vireon_uiart: skin model %s could not be read\n", name.c_str());
  }
  return Render(parts);
}

// Apart from "Common", each name must match a model file. The size is fixed, so a new name needs a
// larger count, and a count above the number of names would leave null pointers for Add.
const std::array<const char*, 16> kSkins = {
    "Common", "Basketball", "Brush", "Cat",    "Cloud",    "Fish",   "Hat",    "Rubik",
    "Panda",  "Pika",       "Plane", "Summer", "Football", "Rabbit", "Rocket", "Skateboard"};

}  // namespace

VIREON_ART(SkinThumbArt) {
  // The pointer is captured by value and refers to a string literal, so it stays valid whenever
  // the picture is drawn.
  for (const char* name : kSkins) Add(std::string("skin_") + name, [name] { return Thumb(name); });
}
