/*
 * Drives the player's line: a clock that the song is kept to, a straight run cut at the moment of
 * each accepted tap, and a tail box that grows behind the head. Update picks the path by
 * lineStatus, and taps and due turns both go through ChangeDirection and Turn, which start a new
 * tail segment. Trigger and collision callbacks count pickups into the GameManager session, record
 * the checkpoint and end the run. A death or win sets Idle and opens a panel one second later. For
 * a revive, endShowPanel first moves the line to its checkpoint; LineRespawn then sets its
 * rotation and clock, and LineMove sets it running.
 */
#include "game/level/LineController.h"

#include <algorithm>

#include <cmath>
#include <cstdio>

#include <nlohmann/json.hpp>

#include "engine/anim/Animator.h"
#include "engine/core/SceneFormat.h"
#include "engine/core/World.h"
#include "engine/io/Log.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/platform/Input.h"
#include "engine/render/MeshRenderer.h"
#include "engine/time/Time.h"
#include "engine/tween/TransformTweens.h"
#include "engine/tween/TweenManager.h"
#include "game/audio/AudioManager.h"
#include "game/core/CentringSetting.h"
#include "game/core/EventManager.h"
#include "game/core/GameConfig.h"
#include "game/core/GameEvents.h"
#include "game/core/TimingSettings.h"
#include "game/level/BurstEffect.h"
#include "game/level/FocusPause.h"
#include "game/level/GameManager.h"
#include "game/level/LineActing.h"
#include "game/level/LineCentring.h"
#include "game/level/PanelRequests.h"
#include "game/mymusic/MySongs.h"
#include "game/progress/PlayerLocalData.h"

namespace vireon {
namespace {
// Shorter than the one second Die waits before it asks for a panel, so the fade is over by then.
constexpr float kDeathFadeSeconds = 0.6f;  // the song dies away with the line

using json = nlohmann::json;
using Status = LineController::LineStatus;

// The level-1 train plays through its own Animator.
eng::Animator* TrainAnimator(eng::GameObject& train) {
  return train.GetComponent<eng::Animator>();
}

bool Contains(std::string_view s, std::string_view part) {
  return s.find(part) != std::string_view::npos;
}

// "#RRGGBB" to a colour; anything else is white (and one log line).
eng::Color ParseHtmlColor(std::string_view text) {
  unsigned r = 0, g = 0, b = 0;
  // The length test is needed because sscanf alone would accept fewer digits or text after them.
  // "#FFB030" gives 255, 176, 48.
  if (text.size() == 7 && text[0] == '#' &&
      std::sscanf(std::string(text).c_str(), "#%02x%02x%02x", &r, &g, &b) == 3)
    return eng::ColorFromBytes(int(r), int(g), int(b));
  eng::log::Warn("line colour '{}' is not #RRGGBB", text);
  return eng::colors::kWhite;
}

// A skin other than 0 needs a texture index to leave a trail. Without one CreateLineTail makes no
// segment.
bool HasTail(int skin) {
  return skin == 0 || LineActing::TextureIndex(skin) >= 0;
}

// Null when the object has too few children; `i` must not be negative. Pickups keep their model at
// child 0 and their effect at child 1.
eng::GameObject* Child(eng::GameObject& go, int i) {
  return go.transform().childCount() > i ? &go.transform().GetChild(i)->gameObject() : nullptr;
}

// Takes null so that the result of Child can be passed straight in.
void PlayBurst(eng::GameObject* go) {
  if (!go) return;
  if (auto* fx = go->GetComponent<BurstEffect>()) fx->Play();
}

json Vec(const glm::vec3& v) {
  return json::array({v.x, v.y, v.z});
}

// A panel already up is not asked for again.
void ShowPanelOnce(UIType type) {
  if (!PanelRequests::IsShowing(type)) PanelRequests::Show(type);
}

// Dereferences without a check: a GameManager must exist before any line wakes. Audio() below may
// be null, and its callers test for that.
GameManager& Session() {
  return *GameManager::Instance();
}

AudioManager* Audio() {
  return AudioManager::Instance();
}

}  // namespace

std::string_view LineStatusName(LineController::LineStatus s) {
  switch (s) {
    case Status::Idle:
      return "Idle";
    case Status::Ready:
      return "Ready";
    case Status::Move:
      return "Move";
    case Status::Fly:
      return "Fly";
    case Status::Ending:
      return "Ending";
    case Status::Stop:
      return "Stop";
    case Status::Auto:
      return "Auto";
  }
  return "?";
}

void LineController::Fields(eng::FieldList& f) {
  // DumpJson relies on the "mainObjects." prefix of these names to nest them, so a new member of
  // the struct needs it too.
  MainObjects& m = mainObjects;
  f("mainObjects.Tail", m.Tail)("mainObjects.Tail2", m.Tail2)(
      "mainObjects.TailTexture", m.TailTexture)("mainObjects.TailColor", m.TailColor)(
      "mainObjects.LandEffect", m.LandEffect)("mainObjects.Forward", m.Forward)(
      "mainObjects.TurnForward1", m.TurnForward1)("mainObjects.TurnForward2", m.TurnForward2)(
      "mainObjects.Speed", m.Speed)("mainObjects.CurSkin", m.CurSkin)(
      "mainObjects.Diamonds", m.Diamonds)("mainObjects.audioClip", m.audioClip);
  f("lineStatus", lineStatus)("LineTails", LineTails)("rigidbody", rigidbody)(
      "timeCount", timeCount)("respawnTime", respawnTime)("respawnDis", respawnDis)(
      "respawnPos", respawnPos)("respawnCount", respawnCount)("keydown", keydown)(
      "LineBody", LineBody)("guideObjects", guideObjects)("train1", train1);
}

// --- creation ---------------------------------------------------------------------------------

void LineController::Awake() {
  GameManager& gm = Session();
  gm.lineController = this;
  rigidbody = GetComponent<eng::Rigidbody>();
  AudioManager* audio = Audio();
  // The previous music stops even when this line names no clip or its clip fails to load.
  if (audio) audio->StopMusic();
  FindTailRoot();
  if (audio && !mainObjects.audioClip.empty()) {
    if (auto clip = eng::AudioClip::LoadResource(mainObjects.audioClip))
      audio->LoadMusic(std::move(clip), true);
  }
  EventManager<DataEvent>::AddListener(DataEvent::RefreshSkin, this,
                                       [this](eng::Component*) { RefreshSkin(); });
  // The plain line takes its colour from the session's curLevelID, so the level has to be selected
  // before this object wakes.
  RefreshSkin();
  CollectGuides();
  gm.IsAuto = false;
}

void LineController::Start() {
  // Objects of the scene that were attached after the line are visible only now.
  if (!LineTails) FindTailRoot();
  if (guideObjects.empty()) CollectGuides();
}

void LineController::FindTailRoot() {
  if (eng::GameObject* root = world().Find("rootTail")) LineTails = &root->transform();
}

void LineController::CollectGuides() {
  guideObjects.clear();
  for (eng::GameObject* g : world().FindObjectsWithTag("Guide")) guideObjects.emplace_back(g);
  // Newly found guides take the session's show or hide switch at once.
  OpenGuide();
}

// --- per frame --------------------------------------------------------------------------------

void LineController::Update() {
  const float dt = eng::Time::deltaTime;
  // Idle and Stop freeze the clock as well as the line. Ready and Auto have no case of their own
  // and take the full path below.
  switch (lineStatus) {
    case Status::Idle:
    case Status::Stop:
      return;
    case Status::Ending:
      // The end stretch plays itself: no taps, no fall check.
      Tick(dt);
      Advance(dt);
      // The tail keeps its own height here, since the second argument turns off the alignment to
      // the head.
      if (LineBody && IsGrounded()) GrowTail(dt, false);
      return;
    default:
      break;
  }

  Tick(dt);
  float moved = 0;  // seconds of this frame's run already taken (taps split the frame)
  const bool grounded = IsGrounded();
  if (grounded) {
    // The ray reaches the floor a little before the body rests on it. At a vertical speed of -3
    // the line stays in Fly; once contact has brought the speed within 0.25 it lands.
    if (lineStatus == Status::Fly && rigidbody && std::abs(rigidbody->velocity.y) <= 0.25f) Land();
    // Touching something while falling (a tile's side) is not running on the track.
    if (lineStatus == Status::Move) groundTime = timeCount;
    moved = ReadTaps(dt);
  } else {
    // In the air no taps are read. Dropping LineBody leaves the old segment where it ended, and
    // Land starts a new one.
    lineStatus = Status::Fly;
    LineBody = nullptr;
    // The status stays Fly, so while the line is below the limit this branch runs each frame,
    // holding the clock at zero and the head's forward run still.
    if (transform()->position().y <= kFallLimit) {
      timeCount = 0;
      respawnTime = 0;
      respawnCount = 0;
      return;
    }
  }
  // After a rewind `moved` is negative and the rest is longer than the frame: with dt 0.016 and
  // moved -0.020 the line runs 0.036 s on its new heading.
  RunFor(dt - moved);
  if (grounded && lineStatus == Status::Move) CentreOnStraight(dt);
}

void LineController::CentreOnStraight(float dt) {
  if (!CentringSetting::on()) return;
  eng::PhysicsSystem* physics = eng::PhysicsSystem::Of(world());
  if (!physics) return;
  const glm::vec3 step = LineCentring::Step(*physics, *transform(), dt, GroundRayLength());
  // A zero step means off the track or already in the middle, and leaves the tail segments
  // untouched too.
  if (step == glm::vec3(0.0f)) return;
  transform()->Translate(step);
  // The growing tail keeps under the head, and the one before it still meets it at the corner.
  if (eng::GameObject* body = LineBody.get()) body->transform().Translate(step);
  if (eng::GameObject* before = joinedTail_.get())
    LineCentring::KeepJoined(before->transform(), step);
}

float LineController::ReadTaps(float dt) {
  // Returns the seconds of this frame's run already used, negative when the last tap was moved
  // back into the previous frame. keydown marks a pointer press that has been answered, so one
  // hold gives one turn; key presses neither set it nor wait for it.
  const eng::Input& in = eng::Input::Main();
  const auto& events = in.events();
  const bool pressedNow =
      std::any_of(events.begin(), events.end(), [](const eng::InputEvent& e) { return e.down; });
  // A held run's taps work its pause panel; a press held into the go turns nothing either.
  if (FocusPause::paused()) {
    keydown = true;
    return 0;
  }
  if (Session().IsAuto) {
    // Taps are dropped, but a release is still noted, so that a press after auto play is not
    // mistaken for one already answered.
    if (!in.pointerHeld()) keydown = false;
    return 0;
  }
  // A press held since the air turns on landing, at the start of the frame.
  if (in.pointerHeld() && !keydown && !pressedNow) {
    ChangeDirection();
    keydown = true;
    return 0;
  }
  // Each tap turns the line where it was at the tap's moment: the frame's run is cut there.
  // The visual offset moves taps earlier (the player saw the line late), up to a tenth of a
  // second back into the previous frame.
  const float shift = static_cast<float>(TimingSettings::visualOffsetMs()) / 1000.0f;
  // If the last corner was 0.03 s ago, a tap corrected to -0.04 is held at -0.03, which is the
  // corner itself. Going further would pull the head back along a heading it did not come from.
  float lowest = -std::min(kMaxTapRewind, runSinceTurn_);  // never back past the last corner
  float moved = 0;
  for (const eng::InputEvent& e : events) {
    if (!e.down) {
      // Clearing it inside the loop lets a release and a new press in one frame give their own
      // turn.
      if (!e.key) keydown = false;
      continue;
    }
    if (!e.key && keydown) continue;
    const float at = std::clamp(e.offset - shift, lowest, dt);
    // A negative length runs the head and tail backwards to the place of the tap before the turn
    // is made.
    RunFor(at - moved);
    // Raising `lowest` keeps a later tap from landing before this one. Without an offset, taps at
    // 0.004 and 0.010 of a 0.016 frame run 0.004, turn, run 0.006, turn, and leave 0.006 for
    // Update.
    moved = lowest = at;
    ChangeDirection();
    if (!e.key) keydown = true;
  }
  if (!in.pointerHeld()) keydown = false;
  return moved;
}

void LineController::TurnAfterRun(float seconds) {
  // Below zero stands for "no turn due", so a negative delay becomes 0 and turns at the start of
  // the next forward run. A second call replaces the first.
  turnDueIn_ = std::max(0.0f, seconds);
}

void LineController::RunFor(float seconds) {
  // Rewinds and empty runs do not use up the delay. A turn due in 0.005 s within a run of 0.016 s
  // gives 0.005 straight, the turn, then 0.011 on the new heading.
  if (turnDueIn_ >= 0 && seconds > 0) {
    if (turnDueIn_ > seconds) {
      turnDueIn_ -= seconds;
    } else {
      const float at = turnDueIn_;
      // Cleared before the turn because a listener called from it may ask for the next one;
      // clearing afterwards would lose that request.
      turnDueIn_ = -1;
      RunStraight(at);
      ChangeDirection();
      seconds -= at;
    }
  }
  RunStraight(seconds);
}

void LineController::RunStraight(float seconds) {
  // A rewind subtracts here, so the distance in time to the last corner stays right for ReadTaps.
  runSinceTurn_ += seconds;
  if (seconds == 0) return;
  Advance(seconds);
  if (LineBody) GrowTail(seconds, true);
}

void LineController::Tick(float dt) {
  // The song is moved to the clock and not the clock to the song, so the line's place on the track
  // does not jump with the audio. At clock 12.00 a heard time of 11.85 is set to 12.00, while
  // 11.95 is left alone.
  timeCount += dt;
  AudioManager* audio = Audio();
  if (!audio) return;
  // A hair of tolerance so that a drift of exactly 0.1 s survives float rounding.
  // The song as heard (latency and the player's audio offset taken off) follows the clock.
  if (std::abs(timeCount - audio->GetHeardTime()) >= kResyncDrift - 1e-4f)
    audio->SetHeardTime(timeCount);
}

void LineController::Advance(float dt) {
  // Speed 2 is 10 units a second, or 0.16 in a frame of 0.016 s. GrowTail uses the same factor,
  // and the two must change together or the tail leaves the head.
  transform()->Translate(transform()->forward() * (mainObjects.Speed * 5.0f * dt));
}

void LineController::GrowTail(float dt, bool alignHeight) {
  eng::GameObject* body = LineBody.get();
  if (!body) return;
  eng::Transform& t = body->transform();
  glm::vec3 s = t.localScale();
  // The z scale is the segment's length. At Speed 2 a run of 0.1 s makes it 1.0 longer and moves
  // its centre 0.5 forward; a negative dt undoes both in the same way.
  s.z += mainObjects.Speed * 5.0f * dt;
  t.SetLocalScale(s);
  // Half the head's step: the back end stays put while the front keeps up with the head.
  t.Translate(t.forward() * (mainObjects.Speed * 2.5f * dt));
  if (alignHeight) {
    glm::vec3 p = t.position();
    const float headY = transform()->position().y;
    if (p.y != headY) {
      p.y = headY;
      t.SetPosition(p);
    }
  }
}

float LineController::GroundRayLength() const {
  // Half the head's height plus a margin: a head of height 1 gets a ray of 0.65 from its centre.
  // The ground test, the tips and the centring share this length so that they agree on what is
  // underfoot.
  return transform()->localScale().y * 0.5f + 0.15f;
}

bool LineController::IsGrounded() const {
  eng::PhysicsSystem* physics = eng::PhysicsSystem::Of(world());
  // Without a physics system the line counts as in the air. With one, any hit the ray reports is
  // ground, whatever its tag.
  if (!physics) return false;
  return !physics->RayCastAll(transform()->position(), glm::vec3(0, -1, 0), GroundRayLength())
              .empty();
}

void LineController::Land() {
  if (eng::GameObject* tmpl = mainObjects.LandEffect.get()) {
    eng::GameObject* fx = world().Instantiate(*tmpl);
    fx->transform().SetPosition(transform()->position());
    fx->transform().SetRotation(tmpl->transform().rotation());
    fx->SetActive(true);
    PlayBurst(Child(*fx, 0));
    // The puff is spent after its particles; nothing else refers to it.
    eng::Handle<eng::GameObject> h(fx);
    // The call holds a handle, not a pointer, because the puff may be destroyed with its scene
    // before the two seconds are up.
    eng::TweenManager::Default().DelayedCall(2.0f, [h] {
      if (eng::GameObject* g = h.get()) eng::Destroy(g);
    });
  }
  lineStatus = Status::Move;
  CreateLineTail();
}

// --- turning ----------------------------------------------------------------------------------

void LineController::ChangeDirection() {
  const MainObjects& m = mainObjects;
  // The exact comparison works because Forward is copied from these two headings. After
  // ChangeDirectionByAngle has set some other angle, the next turn goes to TurnForward1.
  Turn(m.Forward == m.TurnForward1 ? m.TurnForward2 : m.TurnForward1);
  if (Session().curLevelID == 0) ShowTips();
}

void LineController::ChangeDirectionByAngle(float angle) {
  Turn(glm::vec3(0, angle, 0));
}

void LineController::Turn(const glm::vec3& heading) {
  // Limits later tap rewinds to the run that starts at this corner.
  runSinceTurn_ = 0;
  mainObjects.Forward = heading;
  // The head must face the new way before CreateLineTail, which copies its rotation to the new
  // segment.
  transform()->SetEulerAngles(heading);
  CreateLineTail();
  // The list is walked in place, so a listener must not add or remove entries while it is being
  // called.
  for (auto& fn : gameEvents.OnChangeDirection)
    if (fn) fn();
}

void LineController::ShowTips() {
  eng::PhysicsSystem* physics = eng::PhysicsSystem::Of(world());
  if (!physics) return;
  for (const auto& hit :
       physics->RayCastAll(transform()->position(), glm::vec3(0, -1, 0), GroundRayLength())) {
    const std::string& name = hit.gameObject->name();
    std::string_view tip;
    if (name == "Cube_perfect")
      tip = "perfect";
    else if (name == "Cube_fast")
      tip = "fast";
    else if (name == "Cube_slow")
      tip = "slow";
    else
      continue;
    // The tips sit in a "scene_tips" group beside the cube, with a child named for each tip. The
    // matching child is switched on first, then the group grows from nothing to its full size.
    eng::Transform* parent = hit.gameObject->transform().parent();
    eng::Transform* group = parent ? parent->Find("scene_tips") : nullptr;
    eng::Transform* child = group ? group->Find(tip) : nullptr;
    if (!child) {
      eng::log::Warn("tip cube {} has no scene_tips/{} beside it", name, tip);
      continue;
    }
    // A group already up keeps the tip it shows, and the search ends.
    if (group->gameObject().activeSelf()) break;
    child->gameObject().SetActive(true);
    group->gameObject().SetActive(true);
    group->SetLocalScale(glm::vec3(0.0f));
    eng::DOScale(*group, glm::vec3(1.9305f, 19.30499f, 1.9305f), 0.25f)
        .SetEase(eng::Ease::InOutSine);
  }
}

// --- tails and skins --------------------------------------------------------------------------

int LineController::CurrentSkin() const {
  return PlayerLocalData::Record().UseSkin;
}

void LineController::CreateLineTail() {
  const int skin = CurrentSkin();
  if (!HasTail(skin)) return;
  // The finished segment is brought to the head's height one last time, as GrowTail will not touch
  // it again.
  if (eng::GameObject* body = LineBody.get()) {
    glm::vec3 p = body->transform().position();
    p.y = transform()->position().y;
    body->transform().SetPosition(p);
  }
  // The plain line has its own template; textured skins share Tail, whose material RefreshSkin has
  // prepared.
  eng::GameObject* tmpl = (skin == 0 ? mainObjects.Tail2 : mainObjects.Tail).get();
  if (!tmpl) {
    eng::log::Warn("line has no tail template for skin {}", skin);
    return;
  }
  eng::GameObject* tail = world().Instantiate(*tmpl, LineTails.get());
  tail->SetName("Tail");
  tail->transform().SetPosition(transform()->position());
  tail->transform().SetRotation(transform()->rotation());
  tail->SetActive(true);
  // Must come before LineBody is replaced. After a flight LineBody is null, so joinedTail_ becomes
  // null too and the centring does not stretch a segment on the far side of the gap.
  joinedTail_ = LineBody;
  LineBody = tail;
}

void LineController::RefreshSkin() {
  const int skin = CurrentSkin();
  auto* head = GetComponent<eng::MeshRenderer>();
  if (skin > 0 && skin < int(GameConfig::Skins.size())) {
    if (head) head->SetEnabled(false);
    const std::string path = "Skin/prefab/skin_" + std::string(GameConfig::Skins[skin]);
    // The old model is destroyed once the new one exists; if the prefab does not load, the old one
    // stays.
    if (eng::GameObject* tmpl = eng::LoadPrefab(world(), path)) {
      eng::GameObject* model = world().Instantiate(*tmpl, transform());
      if (eng::GameObject* old = mainObjects.CurSkin.get()) eng::Destroy(old);
      mainObjects.CurSkin = model;
    }
    const int tex = LineActing::TextureIndex(skin);
    // A skin without a tail texture, or a list too short for it, leaves the template's texture as
    // it was.
    if (tex >= 0 && tex < int(mainObjects.TailTexture.size()))
      if (eng::GameObject* tail = mainObjects.Tail.get())
        if (auto* mr = tail->GetComponent<eng::MeshRenderer>())
          mr->sharedMaterial()->SetMainTexture(mainObjects.TailTexture[tex]);
    return;
  }
  if (skin != 0) eng::log::Warn("skin id {} is unknown; the plain line is used", skin);
  if (head) head->SetEnabled(true);
  if (eng::GameObject* old = mainObjects.CurSkin.get()) eng::Destroy(old);
  mainObjects.CurSkin = nullptr;
  const int level = Session().curLevelID;
  // A level outside the colour table keeps the TailColor already set.
  if (level >= 0 && level < int(GameConfig::CubeColors.size()))
    mainObjects.TailColor = ParseHtmlColor(GameConfig::CubeColors[level]);
  if (head) {
    head->sharedMaterial()->SetColor(mainObjects.TailColor);
    head->sharedMaterial()->SetMainTexture("");
  }
  if (eng::GameObject* tail2 = mainObjects.Tail2.get())
    if (auto* mr = tail2->GetComponent<eng::MeshRenderer>())
      mr->sharedMaterial()->SetColor(mainObjects.TailColor);
}

void LineController::OpenGuide() {
  const bool show = Session().OpenGuide;
  for (auto& g : guideObjects)
    if (eng::GameObject* go = g.get()) go->SetActive(show);
}

// --- runs -------------------------------------------------------------------------------------

void LineController::LineMove() {
  // Undoes the stop that PlayTrainFrozen leaves on the train after a death on its level.
  if (eng::GameObject* train = train1.get())
    if (eng::Animator* a = TrainAnimator(*train)) a->speed = 1.0f;
  lineStatus = Status::Move;
  // While kinematic the body ignores gravity and contact forces; from here it can fall and land.
  if (rigidbody) rigidbody->isKinematic = false;
  // From the start the song is heard where the line is: the device's latency and the player's
  // offset are taken up at once, not only once they pass the resync's 0.1 s.
  if (AudioManager* audio = Audio()) {
    audio->PlayMusic(false);
    audio->SetHeardTime(timeCount);
  }
  CreateLineTail();
}

void LineController::LineRespawn() {
  Session().IsAuto = false;
  // A turn still due from the run that died must not fire in the new one.
  turnDueIn_ = -1;
  transform()->SetEulerAngles(mainObjects.Forward);
  // A checkpoint at 42.30 resumes clock and song at 42.45. groundTime gets the same value, so that
  // a death before the next ground contact does not report a time from the earlier run.
  timeCount = respawnTime + 0.15f;
  groundTime = timeCount;
  if (AudioManager* audio = Audio()) audio->SetHeardTime(timeCount);
  for (auto& d : mainObjects.Diamonds) {
    eng::GameObject* go = d.get();
    if (!go) continue;
    // A hide still pending from the pickup must not take the diamond away again.
    eng::TweenManager::Default().Kill(go);
    go->SetActive(true);
    if (eng::GameObject* model = Child(*go, 0)) model->SetActive(true);
    if (eng::GameObject* fx = Child(*go, 1)) fx->SetActive(false);
  }
}

// Gives 0 without audio, source or clip, which Die turns into a progress of 0 instead of dividing
// by it.
float LineController::SongLength() const {
  if (AudioManager* audio = Audio())
    if (eng::AudioSource* song = audio->BGM.get())
      if (song->clip()) return float(song->clip()->length());
  return 0.0f;
}

// --- pickups, checkpoints, death and the goal -------------------------------------------------

void LineController::CollectPickup(eng::GameObject& pickup) {
  if (eng::GameObject* model = Child(pickup, 0)) model->SetActive(false);
  if (eng::GameObject* fx = Child(pickup, 1)) {
    fx->SetActive(true);
    PlayBurst(fx);
  }
  eng::Handle<eng::GameObject> h(&pickup);
  // The pickup stays active for two seconds so that its effect can play. It is also the tween's
  // target, which is how LineRespawn finds and cancels this hide.
  eng::TweenManager::Default()
      .DelayedCall(2.0f,
                   [h] {
                     if (eng::GameObject* g = h.get()) g->SetActive(false);
                   })
      .SetTarget(&pickup);
}

void LineController::OnTriggerEnter(eng::GameObject& other) {
  GameManager& gm = Session();
  const std::string& name = other.name();
  // Names are matched by part and in this order, so one holding both "Diamond" and "Crown" counts
  // as a diamond. The goal stretch needs its exact name.
  if (Contains(name, "Diamond")) {
    // Held apart until a checkpoint or the goal adds them to diaCount; Die drops them.
    gm.tempDiaCount += 1;
    mainObjects.Diamonds.emplace_back(&other);
    if (AudioManager* audio = Audio()) audio->PlaySound("star");
    CollectPickup(other);
  } else if (Contains(name, "Crown")) {
    // A crown touched in the air has its renderers hidden but its model object left active.
    // OnTriggerExit reads that as not yet counted.
    if (lineStatus == Status::Move) {
      if (AudioManager* audio = Audio()) audio->PlaySound("getCrown");
      // The cloud skin's crowns are the shipped levels'; an imported song's count for nothing.
      if (!MySongs::IsImported(gm.curLevelID))
        PlayerLocalData::ModifCloudSkinCollectCrown(gm.crownCount + gm.curLevelID * 3, 1);
      // Raised after the call above, which needs the crown's place counted from 0: the second
      // crown of level 2 is 1 + 2 * 3 = 7.
      gm.crownCount += 1;
      KeepCrownHolder(other);
      CollectPickup(other);
      eng::log::Info("Crown: {}", Audio() ? Audio()->GetMusicTime() : 0.0f);
    } else if (eng::GameObject* model = Child(other, 0)) {
      // The model may be built of several parts: hide them all.
      for (auto* mr : model->GetComponentsInChildren<eng::MeshRenderer>(true))
        mr->SetEnabled(false);
    }
  } else if (Contains(name, "Respawn")) {
    if (name == "Respawn1" || name == "Respawn0") {
      // Switched off so that passing again does not count the same checkpoint twice.
      other.SetActive(false);
      // The table holds three times per level, in milliseconds. The second checkpoint of level 2
      // reads slot 1 + 2 * 3 = 7, and an entry of 42300 becomes 42.3 s.
      const int slot = respawnCount + gm.curLevelID * 3;
      if (MySongs::IsImported(gm.curLevelID))
        // A generated level has no table of checkpoint times: the line is at the checkpoint's
        // song time as it passes it.
        respawnTime = timeCount;
      else if (slot >= 0 && slot < int(GameConfig::Respawns.size()))
        respawnTime = GameConfig::Respawns[slot] / 1000.0f;
      else
        eng::log::Warn("checkpoint {} of level {} has no song time", respawnCount, gm.curLevelID);
      respawnPos = other.transform().position();
      // Chooses the heading after a revive: 1 takes TurnForward1 and 0 takes TurnForward2 in
      // endShowPanel.
      respawnDis = name == "Respawn1" ? 1 : 0;
      respawnCount += 1;
    }
    // Outside the name test above: any object with "Respawn" in its name secures the diamonds,
    // even one that sets no checkpoint.
    gm.diaCount += gm.tempDiaCount;
    gm.tempDiaCount = 0;
  } else if (name == "Endding") {
    lineStatus = Status::Ending;
  }
}

void LineController::OnTriggerExit(eng::GameObject& other) {
  if (!Contains(other.name(), "Crown") || lineStatus != Status::Move) return;
  eng::GameObject* model = Child(other, 0);
  // An inactive model means CollectPickup has already handled this crown, so it must not count
  // again.
  if (!model || !model->activeSelf()) return;
  // Entered in the air, left on the ground: it counts now, quietly.
  Session().crownCount += 1;
  other.SetActive(false);
  KeepCrownHolder(other);
}

void LineController::KeepCrownHolder(eng::GameObject& crown) {
  if (eng::Transform* parent = crown.transform().parent()) {
    // The whole holder moves to the line's own parent, with the crown still inside. A crown
    // without a parent stays where it is.
    parent->gameObject().isStatic = true;
    parent->SetParent(transform()->parent());
  }
}

void LineController::OnCollisionEnter(eng::GameObject& other) {
  if (other.CompareTag("Wall")) {
    // The Idle test keeps further wall contacts of a dead line from running the death again.
    if (lineStatus != Status::Idle) Die(other);
  } else if (other.CompareTag("Destination")) {
    Win();
  }
}

void LineController::Die(eng::GameObject& wall) {
  GameManager& gm = Session();
  // In Fly the last value from the ground is kept. A line that leaves the track at 30.0 and hits a
  // wall at 31.2 gets endTime 30.0, while its progress uses 31.2: 0.26 of a 120 s song.
  if (lineStatus == Status::Move) groundTime = timeCount;
  gm.tempDiaCount = 0;
  lineStatus = Status::Idle;
  AudioManager* audio = Audio();
  const float length = SongLength();
  if (audio) audio->FadeOutMusic(kDeathFadeSeconds);
  gm.gamePercent = length > 0 ? timeCount / length : 0.0f;
  // A line that left the track died where it left it, not where its fall ended.
  gm.endTime = std::min(groundTime, timeCount);
  eng::Handle<LineController> self(this);
  // The level may be unloaded within this second; the handle then reads null and no panel is asked
  // for.
  eng::TweenManager::Default().DelayedCall(1.0f, [self] {
    if (LineController* l = self.get()) l->endShowPanel();
  });
  if (audio) audio->PlaySound("dead");
  eng::log::Info("OnCollisionEnter: {}", wall.name());
}

void LineController::Win() {
  GameManager& gm = Session();
  // The goal secures diamonds just as a checkpoint does.
  gm.diaCount += gm.tempDiaCount;
  gm.tempDiaCount = 0;
  gm.gamePercent = 1;
  gm.endTime = timeCount;
  gameObject()->SetActive(false);
  lineStatus = Status::Idle;
  // Delayed through the tween clock: the line's own sequences stop with its object.
  eng::Handle<LineController> self(this);
  eng::TweenManager::Default().DelayedCall(1.0f, [self] {
    if (LineController* l = self.get()) l->showSucced();
  });
  if (AudioManager* audio = Audio()) audio->StopMusic();
}

void LineController::showSucced() {
  GameManager& gm = Session();
  // Both revive counts belong to one run and end with it.
  gm.DiamondRevivedCount = 0;
  gm.RevivedCount = 0;
  // The result panel opens while the first run still counts as a new player's, as after a
  // death, so that run sends no result event.
  const bool newPlayer = PlayerLocalData::ModifNewPlayer(true);
  if (newPlayer) {
    PlayerLocalData::ModifIsProtocol(true);
    PlayerLocalData::ModifIsProtocolNew(true);
  }
  ShowPanelOnce(UIType::SUCCEDPANEL);
  if (newPlayer) PlayerLocalData::ModifNewPlayer(false);
}

void LineController::endShowPanel() {
  GameManager& gm = Session();
  const bool newPlayer = PlayerLocalData::ModifNewPlayer(true);
  // No revive without a checkpoint, after three revives, or with the result panel already up.
  const bool noRevive =
      respawnCount == 0 || gm.RevivedCount > 2 || PanelRequests::IsShowing(UIType::SUCCEDPANEL);
  if (noRevive) {
    gm.RevivedCount = 0;
    gm.DiamondRevivedCount = 0;
    // A new player is not offered a revive: both branches fall through to the result panel at the
    // end.
    if (!newPlayer) {
      ShowPanelOnce(UIType::SUCCEDPANEL);
      return;
    }
  } else {
    // The track, the tail and the line's place are put back before the revive panel opens. The
    // head's rotation and clock wait for LineRespawn.
    gm.ResetAnim();
    if (eng::Transform* tails = LineTails.get())
      for (eng::Transform* t : tails->children()) eng::Destroy(&t->gameObject());
    // The segment was just destroyed with the others; the next CreateLineTail starts a fresh one
    // with nothing joined to it.
    LineBody = nullptr;
    transform()->SetPosition(respawnPos);
    mainObjects.Forward = respawnDis == 1 ? mainObjects.TurnForward1 : mainObjects.TurnForward2;
    if (gm.curLevelID == 1) PlayTrainFrozen();
    if (!newPlayer) {
      ShowPanelOnce(UIType::REVIVEPANEL);
      return;
    }
  }
  PlayerLocalData::ModifIsProtocol(true);
  PlayerLocalData::ModifIsProtocolNew(true);
  ShowPanelOnce(UIType::SUCCEDPANEL);
  // Cleared after the panel is asked for, so the panel still sees a new player, as in showSucced.
  PlayerLocalData::ModifNewPlayer(false);
}

void LineController::PlayTrainFrozen() {
  if (!train1) train1 = world().Find("train1");
  eng::GameObject* train = train1.get();
  if (!train) return;
  eng::Animator* animator = TrainAnimator(*train);
  if (!animator) {
    eng::log::Info("train1: no animator");
    return;
  }
  animator->Play("train1", 0, 0.4f);
  eng::Handle<eng::Animator> h(animator);
  // The train moves for half a second to reach its pose, then holds at speed 0 until LineMove sets
  // it going.
  eng::TweenManager::Default().DelayedCall(0.5f, [h] {
    if (eng::Animator* a = h.get()) a->speed = 0.0f;
  });
}

// --- dump -------------------------------------------------------------------------------------

std::string LineController::DumpJson() const {
  // The declared fields ("mainObjects.X" nested under "mainObjects"), then the computed state.
  json j, mo = json::object();
  const json fields = json::parse(eng::DumpFields(*this));
  for (auto& [key, value] : fields.items()) {
    // rfind from position 0 is a test for the prefix, which is 12 characters long:
    // "mainObjects.Speed" is stored as "Speed" in the nested object.
    if (key.rfind("mainObjects.", 0) == 0)
      mo[key.substr(12)] = value;
    else
      j[key] = value;
  }
  j["mainObjects"] = std::move(mo);
  j["gameEvents"] = {{"OnChangeDirection", gameEvents.OnChangeDirection.size()}};
  // Replaces the declared field's value with the readable name, so it has to come after the loop.
  j["lineStatus"] = LineStatusName(lineStatus);
  j["position"] = Vec(transform()->position());
  j["active"] = gameObject()->activeInHierarchy();
  j["tails"] = LineTails ? LineTails->childCount() : 0;
  // Casts the ray now, so it tells where the line stands at the dump and may differ from
  // lineStatus, which Update last set.
  j["grounded"] = IsGrounded();
  j["velocity"] = rigidbody ? Vec(rigidbody->velocity) : json(nullptr);
  return j.dump();
}

}  // namespace vireon
