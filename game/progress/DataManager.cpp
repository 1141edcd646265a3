/*
 * Reads the task and reward tables from JSON resources into the manager's lists. LoadTaskList
 * fetches each text through Load and hands it to its parser, which checks fields with IntMember
 * and IntList. Those helpers throw on a bad field; the parser catches that, logs the row and
 * returns false. Rows are gathered in a local list first, so a table is taken whole or not at all.
 */
#include "game/progress/DataManager.h"

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/core/Content.h"
#include "engine/io/Log.h"

namespace vireon {
namespace {

int IntMember(const nlohmann::json& obj, const char* key) {
  // A missing key makes at() throw. The type check is needed because get<int> would quietly turn
  // 2.5 into 2.
  const auto& v = obj.at(key);
  if (!v.is_number_integer()) throw std::invalid_argument(std::string(key) + " is not an integer");
  return v.get<int>();
}

std::vector<int> IntList(const nlohmann::json& obj, const char* key) {
  const auto& v = obj.at(key);
  if (!v.is_array()) throw std::invalid_argument(std::string(key) + " is not a list");
  std::vector<int> list;
  for (const auto& e : v) {
    if (!e.is_number_integer())
      throw std::invalid_argument(std::string(key) + " holds a non-integer");
    list.push_back(e.get<int>());
  }
  return list;
}

std::optional<std::string> Load(const char* path) {
  auto text = eng::ReadResourceText(path);
  if (!text) eng::log::Error("DataManager: resource {} not found", path);
  return text;
}

}  // namespace

bool DataManager::ParseTaskData(std::string_view text, std::vector<TaskData>& out) {
  // With exceptions off, malformed text yields a discarded value, which is not an array and so
  // fails the next check. An empty array is valid and adds nothing.
  const auto doc = nlohmann::json::parse(text, nullptr, false);
  if (!doc.is_array()) return false;
  std::vector<TaskData> rows;
  try {
    for (const auto& e : doc) {
      TaskData t;
      t.FirstScore = IntMember(e, "FirstScore");
      t.AddUpScore = IntMember(e, "AddUpScore");
      t.TaskType = IntMember(e, "TaskType");
      t.RewardScore = IntMember(e, "RewardScore");
      const auto& details = e.at("Details");
      if (!details.is_string()) throw std::invalid_argument("Details is not a string");
      t.Details = details.get<std::string>();
      rows.push_back(std::move(t));
    }
  } catch (const std::exception& ex) {
    // A row is pushed only when complete, so rows.size() is the zero-based index of the failing
    // one: a bad third row logs 2.
    eng::log::Error("DataManager: task table row {}: {}", rows.size(), ex.what());
    return false;
  }
  out.insert(out.end(), rows.begin(), rows.end());
  return true;
}

bool DataManager::ParseTaskRewardData(std::string_view text, std::vector<TaskRewardData>& out) {
  const auto doc = nlohmann::json::parse(text, nullptr, false);
  if (!doc.is_array()) return false;
  std::vector<TaskRewardData> rows;
  try {
    for (const auto& e : doc) {
      TaskRewardData r;
      r.ID = IntMember(e, "ID");
      r.Score = IntMember(e, "Score");
      r.RewardType = IntList(e, "RewardType");
      // The two lists are not compared in length; TaskItem::Init shows X0 for a type that has no
      // number.
      r.RewardNum = IntList(e, "RewardNum");
      rows.push_back(std::move(r));
    }
  } catch (const std::exception& ex) {
    eng::log::Error("DataManager: reward table row {}: {}", rows.size(), ex.what());
    return false;
  }
  out.insert(out.end(), rows.begin(), rows.end());
  return true;
}

// The parsers append, so a second call would double the lists. The tables load independently: if
// one fails, the other is still used.
void DataManager::LoadTaskList() {
  if (auto text = Load("GameData/TaskData")) {
    if (!ParseTaskData(*text, taskDatas))
      eng::log::Error("DataManager: GameData/TaskData is not a valid task table; no tasks loaded");
    else if (taskDatas.size() > 4)
      eng::log::Warn("DataManager: {} tasks, only four counters exist", taskDatas.size());
  }
  if (auto text = Load("GameData/TaskRewardData")) {
    if (!ParseTaskRewardData(*text, taskRewardDatas))
      eng::log::Error(
          "DataManager: GameData/TaskRewardData is not a valid reward table; no stages loaded");
  }
}

}  // namespace vireon
