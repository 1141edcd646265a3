#include "game/level/PanelRequests.h"

#include <algorithm>

#include "engine/io/Log.h"

namespace vireon {
namespace {
struct State {
  PanelRequests::Handler handler;
  std::vector<std::string> requests;
  std::vector<std::string> showing;
};
State& S() {
  static State s;
  return s;
}
}  // namespace

void PanelRequests::SetHandler(Handler handler) {
  S().handler = std::move(handler);
}

void PanelRequests::Show(std::string_view type) {
  State& s = S();
  s.requests.emplace_back(type);
  if (std::find(s.showing.begin(), s.showing.end(), type) == s.showing.end())
    s.showing.emplace_back(type);
  eng::log::Info("panel requested: {}", type);
  if (s.handler.show) s.handler.show(type);
}

void PanelRequests::Hide(std::string_view type) {
  State& s = S();
  std::erase(s.showing, std::string(type));
  if (s.handler.hide) s.handler.hide(type);
}

bool PanelRequests::IsShowing(std::string_view type) {
  State& s = S();
  if (s.handler.isShowing) return s.handler.isShowing(type);
  return std::find(s.showing.begin(), s.showing.end(), type) != s.showing.end();
}

const std::vector<std::string>& PanelRequests::requests() {
  return S().requests;
}
const std::vector<std::string>& PanelRequests::showing() {
  return S().showing;
}

void PanelRequests::Clear() {
  S().requests.clear();
  S().showing.clear();
}

}  // namespace vireon
