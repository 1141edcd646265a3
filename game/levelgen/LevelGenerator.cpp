/*
 * Turns a level script and its song's beat metadata, both JSON text, into a finished scene. The
 * metadata becomes a BeatClock, built with the script's "offset", and a LevelBuilder lays the
 * level out from script and clock. Build runs first; the report, texture path and turn times are
 * then read from the same builder. Refusals travel up as exceptions, and Generate turns them into
 * one error text and a false result.
 */
#include "game/levelgen/LevelGenerator.h"

#include <cmath>

#include "game/levelgen/LevelBuilder.h"
#include "game/levelgen/TilePicture.h"

namespace vireon::levelgen {

namespace {

// A "beats" list wins over a constant tempo when the metadata holds both. Each beat must come at
// least 1 ms after the one before: 0.5 followed by 0.5005 is refused.
BeatClock ClockOf(const Json& meta, double offset) {
  if (!meta.is_object()) throw ScriptError("the song's beat metadata is not a JSON object");
  if (meta.contains("beats")) {
    const Json& list = meta["beats"];
    if (!list.is_array() || list.size() < 2)
      throw ScriptError("the song's \"beats\" must list at least two beat times");
    std::vector<double> beats;
    for (const auto& b : list) {
      const double t = AsNumber(b, "beats");
      if (!std::isfinite(t) || (!beats.empty() && !(t >= beats.back() + 1e-3)))
        throw ScriptError("the song's beat times must rise: " + b.dump() + " after " +
                          Short(beats.empty() ? 0 : beats.back()));
      beats.push_back(t);
    }
    return BeatClock::FromList(std::move(beats), offset);
  }
  const double spb = AsNumber(Need(meta, "secondsPerBeat"), "secondsPerBeat");
  const double first = AsNumber(Need(meta, "firstBeatSeconds"), "firstBeatSeconds");
  if (!(spb >= 0.05 && spb <= 10) || !(std::fabs(first) <= 3600))
    throw ScriptError("the song's tempo is not one a level can follow (secondsPerBeat " +
                      Short(spb) + ", firstBeatSeconds " + Short(first) + ")");
  return BeatClock::Constant(first, spb, offset);
}

}  // namespace

bool LevelGenerator::Generate(const std::string& scriptJson, const std::string& songJson,
                              GeneratedScene& out, std::string& error) {
  // Parsing with exceptions off gives a discarded value for bad text, so it must be tested before
  // any key is read.
  const Json script = Json::parse(scriptJson, nullptr, false);
  if (script.is_discarded() || !script.is_object()) {
    error = "cannot read the level script: not a JSON object";
    return false;
  }
  const Json meta = Json::parse(songJson, nullptr, false);
  if (meta.is_discarded()) {
    error = "cannot read the song's beat metadata: not JSON";
    return false;
  }
  try {
    LevelBuilder level(script, ClockOf(meta, Number(script, "offset", 0.0)));
    // `out` is first written after Build returns, so a rule broken in there leaves the caller's
    // scene as it was.
    const Json scene = level.Build();
    out.sceneJson = scene.dump(-1, ' ', true);
    out.reportJson = level.report().dump(1, ' ', true);
    out.tilePng = TilePicture::Png();
    out.texturePath = level.texturePath();
    out.turnTimes = level.TurnTimes();
    return true;
  } catch (const ScriptError& e) {
    error = e.what();
  } catch (const nlohmann::json::exception& e) {
    // A value of the wrong kind where the script names an object or text.
    error = std::string("a script value has the wrong type: ") + e.what();
  }
  return false;
}

}  // namespace vireon::levelgen
