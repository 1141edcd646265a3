/*
 * Drives a line that needs no input: Update counts time, flips the heading at each interval, moves
 * the head and stretches the current trail segment from the last corner to the head. RefreshSkin
 * must run at least once to dress the line and lay the first segment; it empties the trail, sets
 * the template's look and then calls CreateLineTail. LineBody and lastPos_ belong together, as the
 * segment is rebuilt each frame from the corner stored in lastPos_.
 */
#include "game/level/LineActing.h"

#include "engine/core/SceneFormat.h"
#include "engine/core/World.h"
#include "engine/io/Log.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/time/Time.h"
#include "game/core/GameConfig.h"
#include "game/progress/PlayerLocalData.h"

namespace vireon {

void LineActing::Fields(eng::FieldList& f) {
  f("Speed", Speed)("Forward", Forward)("TurnForward1", TurnForward1);
  f("TurnForward2", TurnForward2)("Tail", Tail)("LineBody", LineBody)("LineTails", LineTails);
  f("TailTexture", TailTexture)("TailColor", TailColor);
}

int LineActing::TextureIndex(int skin) {
  // The result indexes TailTexture, so its order must match these cases. Skin 0 also gives -1
  // although the plain line has a trail; callers test for it separately.
  switch (skin) {
    case 3:
      return 0;
    case 8:
      return 1;
    case 9:
      return 2;
    case 11:
      return 3;
    default:
      return -1;
  }
}

int LineActing::tailCount() const {
  return LineTails.get() ? LineTails->childCount() : 0;
}

void LineActing::RefreshSkin(int skinId) {
  if (eng::Transform* tails = LineTails.get())
    while (tails->childCount() > 0) {
      // Detached first, so the count is right before the end-of-frame destroy.
      eng::GameObject& seg = tails->GetChild(tails->childCount() - 1)->gameObject();
      seg.transform().SetParent(nullptr, false);
      eng::Destroy(&seg);
    }
  LineBody = nullptr;
  if (skinId < 0) skinId = PlayerLocalData::Loaded() ? PlayerLocalData::ModifUseSkin(-1) : 0;
  if (skinId >= static_cast<int>(GameConfig::Skins.size())) {
    eng::log::Warn("LineActing: skin id {} is unknown; the plain line is used", skinId);
    skinId = 0;
  }
  // Set before CreateLineTail, which reads it to decide whether this skin has a trail.
  useSkin_ = skinId;
  timeCount_ = 0;
  // Undoes the slight enlargement that skins 9 and 11 apply further down.
  transform()->SetLocalScale(glm::vec3(1.0f));
  auto* head = GetComponent<eng::MeshRenderer>();
  auto* tailMesh = Tail.get() ? Tail->GetComponent<eng::MeshRenderer>() : nullptr;
  if (skinId <= 0) {
    if (head) head->SetEnabled(true);
    if (eng::GameObject* old = skin_.get()) eng::Destroy(old);
    skin_ = nullptr;
    if (head) head->material().SetColor(TailColor);
    if (tailMesh) {
      // The template is coloured before CreateLineTail copies it, so the first new segment already
      // has the right look.
      tailMesh->sharedMaterial()->SetColor(TailColor);
      tailMesh->sharedMaterial()->SetMainTexture("");
    }
    lastPos_ = transform()->localPosition();
  } else {
    if (head) head->SetEnabled(false);
    const std::string path = "Skin/prefab/skin_" + std::string(GameConfig::Skins[skinId]);
    eng::GameObject* model = nullptr;
    if (eng::GameObject* tpl = eng::LoadPrefab(world(), path))
      model = world().Instantiate(*tpl, transform());
    else
      eng::log::Warn("LineActing: no skin model at {}", path);
    if (model) model->transform().SetLocalScale(glm::vec3(1.0f));
    if (eng::GameObject* old = skin_.get()) eng::Destroy(old);
    skin_ = model;
    const int tex = TextureIndex(skinId);
    // LineBody stays null on this path, so Update moves the head without stretching anything.
    if (tex < 0) return;  // this skin draws no trail
    if (skinId == 9) transform()->SetLocalScale({1.05f, 1.05f, 1.0f});
    if (skinId == 11) transform()->SetLocalScale(glm::vec3(1.01f));
    if (tailMesh && tex < static_cast<int>(TailTexture.size())) {
      tailMesh->sharedMaterial()->SetColor(eng::colors::kWhite);
      tailMesh->sharedMaterial()->SetMainTexture(TailTexture[tex]);
    }
    lastPos_ = transform()->localPosition();
  }
  CreateLineTail();
}

void LineActing::CreateLineTail() {
  eng::Transform* tails = LineTails.get();
  eng::GameObject* tpl = Tail.get();
  if (!tails || !tpl || (useSkin_ > 0 && TextureIndex(useSkin_) < 0)) return;
  eng::Transform& me = *transform();
  if (eng::GameObject* body = LineBody.get()) {
    glm::vec3 p = body->transform().localPosition();
    p.y = me.localPosition().y;
    body->transform().SetLocalPosition(p);
  }
  // With six segments in place the trail stops growing. Child 0 is the oldest, and moving it to
  // the end keeps the children in order of age, so the next turn again finds the oldest at index
  // 0.
  if (tails->childCount() >= kMaxTails) {
    // The oldest segment becomes the newest.
    eng::Transform& oldest = *tails->GetChild(0);
    oldest.SetAsLastSibling();
    oldest.SetLocalPosition(me.localPosition());
    oldest.SetLocalRotation(me.localRotation());
    // The segment still has the length of its former stretch; Update lengthens it again from here.
    oldest.SetLocalScale(glm::vec3(1.0f));
    LineBody = &oldest.gameObject();
    return;
  }
  eng::GameObject* seg = world().Instantiate(*tpl, tails);
  seg->SetName("Tail");
  seg->transform().SetLocalPosition(me.localPosition());
  seg->transform().SetLocalRotation(me.localRotation());
  seg->SetActive(true);
  LineBody = seg;
}

void LineActing::Update() {
  const float dt = eng::Time::deltaTime;
  eng::Transform& me = *transform();
  timeCount_ += dt;
  if (timeCount_ >= kTurnEvery) {
    timeCount_ = 0;
    lastPos_ = me.localPosition();
    // A Forward that equals neither heading also goes to TurnForward1.
    Forward = Forward == TurnForward1 ? TurnForward2 : TurnForward1;
    me.SetLocalEulerAngles(Forward);
    CreateLineTail();
  }
  me.SetLocalPosition(me.localPosition() +
                      me.localRotation() * glm::vec3(0, 0, 1) * (Speed * 5 * dt));
  if (eng::GameObject* body = LineBody.get()) {
    const glm::vec3 now = me.localPosition();
    const float dx = now.x - lastPos_.x;
    // Works for headings along +x or +z, as the defaults are: a gain in x means the line runs
    // along x, otherwise z counts. From x = 0 to x = 3, d is 3, the length 4 and the centre 1.5,
    // so the box spans -0.5 to 3.5 and covers both corner squares.
    const float d = dx > 0 ? dx : now.z - lastPos_.z;
    body->transform().SetLocalScale({1.0f, 1.0f, d + 1.0f});
    body->transform().SetLocalPosition((now + lastPos_) * 0.5f);
  }
}

}  // namespace vireon
