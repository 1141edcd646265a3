// The content version document (SaveData/QuenlorLineVersion.json) as the boot reads it: a JSON
// object whose "version" (text, or any value written out) and "bundleLength" are taken.
#include <cstddef>
#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  nlohmann::json doc = nlohmann::json::parse(text, nullptr, false);
  if (!doc.is_object()) return 0;
  auto it = doc.find("version");
  const std::string version =
      it == doc.end() ? "" : (it->is_string() ? it->get<std::string>() : it->dump());
  auto length = doc.find("bundleLength");
  const std::string bundle = length == doc.end() ? "null" : length->dump();
  (void)version;
  (void)bundle;
  return 0;
}
