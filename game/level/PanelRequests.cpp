/*
 * Keeps one process-wide record of panel requests and forwards each to the host when one is set.
 * Show and Hide update the record before calling the host, so a host that reads it back sees the
 * new state.
 */
#include "game/level/PanelRequests.h"

#include <algorithm>

#include "engine/io/Log.h"

namespace vireon {
namespace {
struct State {
  PanelRequests::Host* host = nullptr;
  std::vector<UIType> requests;
  std::vector<UIType> showing;
};
State& S() {
  static State s;
  return s;
}
}  // namespace

void PanelRequests::SetHost(Host* host) {
  S().host = host;
}
PanelRequests::Host* PanelRequests::host() {
  return S().host;
}

void PanelRequests::Show(UIType type) {
  State& s = S();
  s.requests.push_back(type);
  // Showing A, B, A records all three requests but lists only A, B as showing.
  if (std::find(s.showing.begin(), s.showing.end(), type) == s.showing.end())
    s.showing.push_back(type);
  eng::log::Info("panel requested: {}", UITypeName(type));
  if (s.host) s.host->ShowRequested(type);
}

void PanelRequests::Hide(UIType type) {
  State& s = S();
  std::erase(s.showing, type);
  if (s.host) s.host->HideRequested(type);
}

bool PanelRequests::IsShowing(UIType type) {
  State& s = S();
  // The host's answer wins, even a false for a type still listed in showing; nullopt falls through
  // to the record.
  if (s.host)
    if (std::optional<bool> up = s.host->Showing(type)) return *up;
  return std::find(s.showing.begin(), s.showing.end(), type) != s.showing.end();
}

const std::vector<UIType>& PanelRequests::requests() {
  return S().requests;
}
const std::vector<UIType>& PanelRequests::showing() {
  return S().showing;
}

void PanelRequests::Clear() {
  S().requests.clear();
  S().showing.clear();
}

}  // namespace vireon
