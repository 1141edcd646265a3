#pragma once
// A preferences store in memory that counts durable saves and can be told to fail them.
#include <map>
#include <string>

#include "game/progress/KeyValueStore.h"

namespace vireon::testing {

class MemoryStore : public KeyValueStore {
 public:
  std::string GetString(std::string_view key) const override {
    auto it = saved_.find(std::string(key));
    auto pending = pending_.find(std::string(key));
    if (pending != pending_.end()) return pending->second;
    return it == saved_.end() ? std::string() : it->second;
  }
  void SetString(std::string_view key, std::string_view value) override {
    pending_[std::string(key)] = std::string(value);
  }
  bool HasKey(std::string_view key) const override {
    return pending_.count(std::string(key)) || saved_.count(std::string(key));
  }
  void DeleteKey(std::string_view key) override {
    pending_.erase(std::string(key));
    saved_.erase(std::string(key));
  }
  bool Save() override {
    ++saves;
    if (failSaves) return false;
    for (auto& [k, v] : pending_) saved_[k] = v;
    pending_.clear();
    return true;
  }

  /// What a crash right now would leave behind.
  std::string Durable(const std::string& key) const {
    auto it = saved_.find(key);
    return it == saved_.end() ? std::string() : it->second;
  }
  /// Seeds a durable value, as a previous run would have left it.
  void Seed(const std::string& key, const std::string& value) { saved_[key] = value; }

  int saves = 0;
  bool failSaves = false;

 private:
  std::map<std::string, std::string> saved_;
  std::map<std::string, std::string> pending_;
};

}  // namespace vireon::testing
