#pragma once
// The game's fixed tables and constants, plus the few values that depend on where this run keeps
// its data and which servers it talks to (read from the configuration file).
#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vireon {

/// Ad identifiers issued by the two networks. They identify our app, they are not secrets, but
/// they belong to the build's configuration, so the defaults are only local placeholders.
struct AdIdentifiers {
  // primary network
  std::string appId = "desktop-app";
  std::string bannerId = "desktop-banner";
  std::string collapsibleBannerId = "desktop-collapsible-banner";
  std::string interstitialId = "desktop-interstitial";
  std::string rewardedId = "desktop-rewarded";
  std::string appOpenId = "desktop-app-open";
  // video-ad network
  std::string videoGameId = "desktop-video-game";
  std::string videoRewardedPlacementId = "desktop-video-rewarded";
  std::string videoInterstitialPlacementId = "desktop-video-interstitial";
};

/// How the desktop stand-ins for the platform's services behave (configuration "desktop").
struct DesktopServiceSettings {
  double adFillRate = 1.0;                 ///< share of ad loads that get an ad, 0 to 1
  int adLoadDelayMs = 300;                 ///< time an ad load takes before its request starts
  bool adConsentRequired = false;          ///< the primary network shows a consent form first
  std::vector<std::string> installedApps;  ///< package names that count as installed
  std::string analyticsCollector;          ///< http(s) URL receiving analytics batches; empty: none
};

/// Keyboard keys for the game's three inputs (configuration "keys", SDL key names such as
/// "Space", "Return", "Escape"). An empty list keeps the default keys.
struct KeyBindingSettings {
  std::vector<std::string> tap;   ///< turn the line / press (default Space)
  std::vector<std::string> back;  ///< the back key (default Escape and AC Back)
  std::vector<std::string> b;     ///< the B key (default B)
};

/// Developer aids (configuration "developer"), all off in a shipped game.
struct DeveloperSettings {
  bool autoPlaySwitch = false;  ///< the menu shows the auto-play switch
};

/// Hosts, identifiers and key bindings from the configuration file. Every URL is scheme + host (+
/// port), and the base URLs end in "/".
struct HostSettings {
  std::string contentServer = "http://127.0.0.1:8080/";  ///< level content base URL (or file://)
  std::string promotionServer = "http://127.0.0.1:8080/Promotion/";  ///< promoted-app list base
  std::string documentHost = "http://127.0.0.1:8080";  ///< serves /protocol/tos.txt, privacy.txt
  std::array<std::string, 4> probeSites = {  ///< reachability probe targets, HEAD requests
      "http://127.0.0.1:8080/", "http://localhost:8080/", "http://127.0.0.1:8080/protocol/tos.txt",
      "http://localhost:8080/protocol/tos.txt"};
  std::string promoVideoPackage = "";  ///< store id of the app the house video promotes
  AdIdentifiers ads;
  DesktopServiceSettings desktop;
  KeyBindingSettings keys;
  DeveloperSettings developer;
};

/// Where this run's values come from. Empty members take their defaults.
struct GameConfigOptions {
  std::filesystem::path dataDir;     ///< persistent data folder; default eng::Paths::DataDir()
  std::filesystem::path configFile;  ///< default eng::Paths::ConfigDir() / "config.json"
  std::string contentUrl;  ///< replaces the file's content server for this run (--content-url)
  /// The shipped level packages (eng::Paths::ShippedPackages): the content source when neither
  /// --content-url nor the configuration file names one. Empty: none shipped.
  std::filesystem::path shippedPackages;
};

class GameConfig {
 public:
  // Constants fixed at build time.
  static constexpr int dePower = 10;         ///< energy of a new player record
  static constexpr int maxPower = 10;        ///< energy cap for timed regeneration
  static constexpr int getEnergyTime = 180;  ///< seconds per regenerated energy point
  static constexpr int defaultCoin = 0;      ///< gems of a new player record
  static constexpr float reviveTime = 5.0f;  ///< seconds of the revive countdown
  static constexpr std::string_view myLocalId = "Vireon2_0530";  ///< preferences key of the record
  static constexpr std::string_view resVersion = "1.0.3";  ///< content version this build expects

  static constexpr std::array<std::string_view, 6> LevelNames = {
      "Minuet", "Spring", "Love Story", "City", "Dragon Quest", "Sailor Adventures"};
  static constexpr std::array<std::string_view, 6> AuditionNames = {
      "Minuet", "Spring", "LoveStory", "City", "DragonQuest", "SailorAdventures"};
  /// Checkpoint song times in milliseconds; level L, checkpoint n at L * 3 + n.
  static constexpr std::array<int, 18> Respawns = {20750, 34500, 48750,  13077, 25941, 46677,
                                                   30563, 77063, 111563, 28695, 51358, 73423,
                                                   59151, 89151, 128208, 38677, 72554, 89685};
  /// Plain-line colour per level id; only the first six are reached by a level id.
  static constexpr std::array<std::string_view, 10> CubeColors = {
      "#FFB031", "#5589C3", "#5589C3", "#FF4C4E", "#FD781B",
      "#FF8A00", "#FFB440", "#FF7640", "#FF7640", "#FF7640"};
  static constexpr std::array<std::string_view, 16> Skins = {
      "Common", "Basketball", "Brush", "Cat",    "Cloud",    "Fish",   "Hat",    "Rubik",
      "Panda",  "Pika",       "Plane", "Summer", "Football", "Rabbit", "Rocket", "Skateboard"};

  /// Number of levels (the length of LevelNames).
  static constexpr int LevelCount() { return static_cast<int>(LevelNames.size()); }
  /// Level id of a level name, or -1 when no level has that name.
  static int LevelIdOf(std::string_view levelName);
  /// A level's content file name: its name in lower case, spaces kept. Empty for a bad id.
  static std::string ContentFileName(int levelId);

  // Values computed once per run. The first read without Setup uses the default options.
  /// Content server base + "Vireon2/".
  static const std::string& scenelistURL();
  /// scenelistURL + "1.0.3/VireonVersion.json".
  static const std::string& versionURL();
  /// Data folder + "/SaveData/" (downloaded level files).
  static const std::string& saveDataURL();
  /// Data folder + "/SaveData/QuenlorLineVersion.json" (local copy of the version file).
  static const std::string& versionPatch();
  /// The persistent data folder this run uses.
  static const std::filesystem::path& persistentDataPath();
  /// Hosts and ad identifiers from the configuration file (or the local defaults).
  static const HostSettings& hosts();
  /// Whether the level packages come from the local file system (a "file://" content base).
  static bool contentIsLocal();
  /// Where the level packages come from and why, for the boot log:
  /// "content source: file:///usr/share/vireon/server/ (the shipped packages)".
  static const std::string& contentSourceLine();

  /// Fills the run's values from these options; call once at start-up, before the first read.
  /// A missing configuration file leaves the defaults; a malformed one logs a line and keeps
  /// the defaults for whatever it could not provide.
  static void Setup(const GameConfigOptions& options);

  /// The default data folder: eng::Paths::DataDir() (--data-dir, else $XDG_DATA_HOME/vireon,
  /// else ~/.local/share/vireon).
  static std::filesystem::path DefaultDataDir();
  /// The default configuration file: config.json in eng::Paths::ConfigDir()
  /// ($XDG_CONFIG_HOME/vireon, else ~/.config/vireon).
  static std::filesystem::path DefaultConfigFile();
  /// Reads hosts from a configuration file's text; bad members keep their defaults (logged).
  static HostSettings ParseHostSettings(std::string_view jsonText, std::string_view source,
                                        bool* read = nullptr);
};

}  // namespace vireon
