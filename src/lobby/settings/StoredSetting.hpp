#pragma once
// Checked reads of stored settings: a value of the wrong type or out of its range gives the default and one
// error line naming the key; an absent key gives the default silently. The store keeps numbers in binary,
// so nothing here depends on the process's locale.
#include <functional>
#include <string_view>

namespace zk::StoredSetting {

float Float(std::string_view key, float defaultValue, float min, float max);
int Int(std::string_view key, int defaultValue, const std::function<bool(int)>& allowed);
int Int(std::string_view key, int defaultValue, int min, int max);
// An int 1 or 0.
bool Flag(std::string_view key, bool defaultValue);

}  // namespace zk::StoredSetting
