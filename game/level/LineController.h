#pragma once
// The player's line: a box head that runs on its own in step with the song, turns between two
// headings on a tap, lays tail segments on the ground, falls when it leaves it, picks up
// diamonds and crowns, records checkpoints, dies on walls and wins at the destination. Its
// clock (timeCount) is the master time of a run: the song follows it.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Color.h"

namespace vireon {

class LineController : public eng::Component {
  ENG_COMPONENT(LineController)
 public:
  enum class LineStatus : int {
    Idle = 0,
    Ready = 1,
    Move = 2,
    Fly = 3,
    Ending = 4,
    Stop = 5,
    Auto = 6
  };

  /// Editor-set references and tuning. Scene files name these "mainObjects.<field>".
  struct MainObjects {
    eng::Handle<eng::GameObject> Tail;           ///< tail template of skins 3, 8, 9 and 11
    eng::Handle<eng::GameObject> Tail2;          ///< tail template of the plain skin (0)
    std::vector<std::string> TailTexture;        ///< texture paths for skins 3, 8, 9, 11
    eng::Color TailColor = eng::colors::kWhite;  ///< plain line and tail colour
    eng::Handle<eng::GameObject> LandEffect;     ///< landing effect; child 0 has a BurstEffect
    glm::vec3 Forward{0, 0, 0};                  ///< current heading, Euler degrees
    glm::vec3 TurnForward1{0, 90, 0};            ///< first heading, Euler degrees
    glm::vec3 TurnForward2{0, 0, 0};             ///< second heading, Euler degrees
    float Speed = 2;                             ///< the head runs Speed * 5 world units a second
    eng::Handle<eng::GameObject> CurSkin;        ///< skin model under the head, or none
    std::vector<eng::Handle<eng::GameObject>> Diamonds;  ///< diamonds picked since creation
    std::string audioClip;                               ///< the level song's sound resource name
  };

  /// Editor-bound hooks; only OnChangeDirection is ever invoked (after every turn).
  struct GameEvents {
    std::vector<std::function<void()>> OnChangeDirection;
  };

  MainObjects mainObjects;
  GameEvents gameEvents;
  LineStatus lineStatus = LineStatus::Idle;
  eng::Handle<eng::Transform> LineTails;  ///< "rootTail": holds the tail segments
  eng::Handle<eng::Rigidbody> rigidbody;  ///< the head's body
  float timeCount = 0;                    ///< the line's clock, seconds of song time
  float respawnTime = 0;                  ///< song time a revived run resumes at
  float groundTime = 0;                   ///< the line's clock when it last ran on the track
  int respawnDis = 0;                     ///< 1: revive with TurnForward1, else TurnForward2
  glm::vec3 respawnPos{0.0f};             ///< where a revived run resumes
  int respawnCount = 0;                   ///< checkpoints passed in this run
  bool keydown = false;                   ///< a tap turned the line and is still held
  eng::Handle<eng::GameObject> LineBody;  ///< the growing tail segment, or none
  std::vector<eng::Handle<eng::GameObject>> guideObjects;  ///< objects tagged "Guide"
  eng::Handle<eng::GameObject> train1;  ///< the level-1 train, found when first needed

  /// Song drift (seconds) at or beyond which the song is moved to the line's clock.
  static constexpr float kResyncDrift = 0.1f;
  /// How far back before the frame a tap moved by the visual offset may land, seconds.
  static constexpr float kMaxTapRewind = 0.1f;
  /// Height (world units) below which a falling run is written off.
  static constexpr float kFallLimit = -80.0f;

  void Fields(eng::FieldList& f) override;
  /// Creation: registers with the session, finds its body, loads the song looping behind the
  /// menu, listens for skin changes, dresses the head and shows or hides the guides.
  void Awake() override;
  void Start() override;
  void Update() override;
  void OnTriggerEnter(eng::GameObject& other) override;
  void OnTriggerExit(eng::GameObject& other) override;
  void OnCollisionEnter(eng::GameObject& other) override;

  /// Starts a run: state Move, the body falls, the song plays from 0, the first tail.
  void LineMove();
  /// Prepares a revived run at the checkpoint: heading, clock, song position, diamonds.
  void LineRespawn();
  /// Toggles between the two headings and starts a new tail segment.
  void ChangeDirection();
  /// Heading (0, angle, 0) in degrees; a new tail segment starts.
  void ChangeDirectionByAngle(float angle);
  /// Turns once the head has run `seconds` more, at that exact point of its run whatever the
  /// frame rate (the auto run's turns; a delayed call would land up to a frame late each time).
  void TurnAfterRun(float seconds);
  /// Shows every guide object when GameManager::OpenGuide is set, else hides them.
  void OpenGuide();
  /// A downward ray from the head's centre hits a collider within half its height + 0.15.
  bool IsGrounded() const;
  /// Starts a new tail segment (only skins 0, 3, 8, 9 and 11 have tails).
  void CreateLineTail();
  /// Dresses the head for the skin in use.
  void RefreshSkin();

  /// The song's length in seconds (the playing clip's, else the level song's), 0 if none.
  float SongLength() const;
  /// Every field by name, with the head's world position, as JSON text.
  std::string DumpJson() const;

 private:
  void FindTailRoot();
  void CollectGuides();
  void Turn(const glm::vec3& heading);
  void KeepCrownHolder(eng::GameObject& crown);
  void Tick(float dt);
  /// This frame's taps, each turning the line at its own moment; returns the seconds of the
  /// frame the head has already run (negative when a tap was moved back before the frame).
  float ReadTaps(float dt);
  /// Advances the head and grows the tail for `seconds` (negative: back along the heading),
  /// turning on the way where a turn is due.
  void RunFor(float seconds);
  void RunStraight(float seconds);
  void Advance(float dt);
  /// The gentle pull toward the middle of the straight (the player's setting, on by default).
  void CentreOnStraight(float dt);
  void GrowTail(float dt, bool alignHeight);
  void Land();
  void ShowTips();
  void Die(eng::GameObject& wall);
  void Win();
  void endShowPanel();
  void showSucced();
  void PlayTrainFrozen();
  int CurrentSkin() const;
  float GroundRayLength() const;
  /// Hides the pickup's model, bursts its effect, and hides the whole pickup 2 s later.
  static void CollectPickup(eng::GameObject& pickup);
  float runSinceTurn_ = 0;  ///< seconds the head has run since its last turn
  float turnDueIn_ = -1;    ///< seconds of run before a scheduled turn; negative: none
  eng::Handle<eng::GameObject> joinedTail_;  ///< the segment the growing one starts from
};

/// The heading names of LineStatus ("Idle", "Move", ...).
std::string_view LineStatusName(LineController::LineStatus s);

}  // namespace vireon
