// A type's declared fields are recorded once and read against every instance: load, copy in
// Instantiate and dump all go through the one table.
#include <gtest/gtest.h>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/SceneFormat.h"
#include "engine/core/World.h"
#include "engine/io/Log.h"

namespace {

int gDeclarations = 0;

struct Point {
  float x = 0;
  std::string label;
};

// A second base before Component: the Component part does not start the object, so offsets
// taken from the wrong address would land on the padding.
struct Padding {
  virtual ~Padding() = default;
  double pad[3] = {1, 2, 3};
};

struct Shape : Padding, eng::Component {
  ENG_COMPONENT(Shape)
  int sides = 3;
  std::vector<float> weights;
  std::vector<Point> points;
  eng::Handle<eng::GameObject> anchor;
  void Fields(eng::FieldList& f) override {
    ++gDeclarations;
    f("sides", sides)("weights", weights)("anchor", anchor);
    f.List("points", points, [](eng::FieldList& e, Point& p) { e("x", p.x)("label", p.label); });
  }
};

int gOutside = 0;
struct Stray : eng::Component {
  ENG_COMPONENT(Stray)
  int own = 1;
  void Fields(eng::FieldList& f) override { f("outside", gOutside)("own", own); }
};

TEST(FieldTable, DeclaredOnceReadAgainstEveryInstance) {
  eng::ComponentRegistry::Get().Register<Shape>();
  eng::World world;
  const char* text = R"({"objects": [
    {"id": 1, "name": "A", "components": [{"type": "Shape", "sides": 5, "weights": [0.5, 2],
      "anchor": 2, "points": [{"x": 1.5, "label": "p"}, {"x": -2}]}],
     "children": [{"id": 2, "name": "Kid"}]},
    {"name": "B", "components": [{"type": "Shape", "sides": 7}]}
  ]})";
  std::vector<eng::GameObject*> roots;
  ASSERT_TRUE(eng::LoadObjectsFromText(world, text, "shapes.json", &roots));
  ASSERT_EQ(roots.size(), 2u);
  eng::GameObject* copy = eng::Instantiate(*roots[0]);
  for (int i = 0; i < 3; ++i) eng::DumpObject(*roots[i % 2]);

  EXPECT_EQ(gDeclarations, 1) << "one declaration for the type, whatever the instances and calls";
  auto* a = roots[0]->GetComponent<Shape>();
  auto* b = roots[1]->GetComponent<Shape>();
  auto* c = copy->GetComponent<Shape>();
  EXPECT_EQ(a->sides, 5);
  EXPECT_EQ(b->sides, 7);
  EXPECT_EQ(a->pad[0], 1);  // nothing written beside the fields
  ASSERT_EQ(c->points.size(), 2u);
  EXPECT_EQ(c->points[0].label, "p");
  EXPECT_FLOAT_EQ(c->points[1].x, -2);
  EXPECT_EQ(c->weights, (std::vector<float>{0.5f, 2}));
  EXPECT_EQ(c->anchor.get(), &copy->transform().Find("Kid")->gameObject()) << "remapped";
  EXPECT_EQ(eng::DumpFields(*a),
            R"({"anchor":"A/Kid","points":[{"label":"p","x":1.5},{"label":"","x":-2.0}],)"
            R"("sides":5,"weights":[0.5,2.0]})");
}

TEST(FieldTable, AFieldOutsideItsObjectIsRefusedWithALine) {
  eng::log::ClearRecent();
  eng::World world;
  Stray* s = world.CreateObject("s")->AddComponent<Stray>();
  EXPECT_EQ(eng::DumpFields(*s), R"({"own":1})");
  bool said = false;
  for (const auto& line : eng::log::Recent())
    said |= line.find("field 'outside' is not a member") != std::string::npos;
  EXPECT_TRUE(said);
}

}  // namespace
