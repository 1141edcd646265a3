/*
 * Gives effect sounds compile-time names as string_view constants over string literals, so they
 * need no set-up and stay valid for the whole run.
 */
#pragma once
// Effect names, as the sound files under "Audios/Effs/" are named. Only btn, popOut, complete
// and typeTwo ("star") are played today; the rest name effects kept for later use.
#include <string_view>

namespace vireon {

struct SoundName {
  // The value, not the constant's name, has to match the sound file, and the two can differ: btn
  // stands for "tap", so renaming the constant is harmless but changing the string selects another
  // file.
  static constexpr std::string_view btn = "tap";
  static constexpr std::string_view start = "start";
  static constexpr std::string_view unlock = "unlock_song";
  static constexpr std::string_view popIn = "popIn";
  static constexpr std::string_view popOut = "popOut";
  static constexpr std::string_view getStar = "getStar";
  static constexpr std::string_view fullCombo = "fullCombo";
  static constexpr std::string_view complete = "complete";
  static constexpr std::string_view error = "error";
  static constexpr std::string_view getgold = "getgold";
  static constexpr std::string_view getEnergy = "getEnergy";
  static constexpr std::string_view star_01 = "star_01";
  static constexpr std::string_view star_02 = "star_02";
  static constexpr std::string_view star_03 = "star_03";
  static constexpr std::string_view typeOne = "passGold";
  static constexpr std::string_view typeOneCool = "passCool";
  // Plain "star" is a different effect from star_01 to star_03.
  static constexpr std::string_view typeTwo = "star";
  static constexpr std::string_view typeThree = "passGold3";
  static constexpr std::string_view typeFour = "passGold4";
  static constexpr std::string_view bomb = "bomb";
  static constexpr std::string_view typeFour_2 = "passGold4_2";
  static constexpr std::string_view miss = "miss";
  // The values "btn1" to "btn3" belong to the gun constants and not to btn, so trace a file back
  // by its value.
  static constexpr std::string_view gun1 = "btn1";
  static constexpr std::string_view gun2 = "btn2";
  static constexpr std::string_view gun3 = "btn3";
  static constexpr std::string_view pay = "pay";
  static constexpr std::string_view brokeCoin = "brokeCoin";
  static constexpr std::string_view fever = "fever";
};

}  // namespace vireon
