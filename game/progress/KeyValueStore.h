#pragma once
// The preferences store as the player record sees it: strings by key, and a durable save.
#include <string>
#include <string_view>

namespace vireon {

class KeyValueStore {
 public:
  virtual ~KeyValueStore() = default;
  /// The text under `key`, or empty when absent.
  virtual std::string GetString(std::string_view key) const = 0;
  virtual void SetString(std::string_view key, std::string_view value) = 0;
  virtual bool HasKey(std::string_view key) const = 0;
  virtual void DeleteKey(std::string_view key) = 0;
  /// Makes every change so far durable; false when it could not (the old contents remain).
  virtual bool Save() = 0;
};

}  // namespace vireon
