// HKEY_CURRENT_USER: the system's registry.
#include "platform/win32/WinApi.hpp"

#include "platform/System.hpp"

namespace sys {

struct RegistryKey::Impl {
  HKEY key = nullptr;
  ~Impl() {
    if (key != nullptr) ::RegCloseKey(key);
  }
};

namespace {

// The system takes no leading backslash.
std::string SubKey(const std::string& path) {
  std::size_t start = path.find_first_not_of('\\');
  return start == std::string::npos ? std::string() : path.substr(start);
}

// Deletes the subkey name of parent with everything below it.
LONG DeleteTree(HKEY parent, const std::string& name) {
  HKEY key = nullptr;
  LONG status = ::RegOpenKeyExA(parent, name.c_str(), 0, KEY_ALL_ACCESS, &key);
  if (status != ERROR_SUCCESS) return status;
  std::string child(256, '\0');  // a key name has at most 255 characters
  for (;;) {
    DWORD length = static_cast<DWORD>(child.size());
    status = ::RegEnumKeyExA(key, 0, child.data(), &length, nullptr, nullptr, nullptr, nullptr);
    if (status != ERROR_SUCCESS) break;
    status = DeleteTree(key, child.substr(0, length));
    if (status != ERROR_SUCCESS) break;
  }
  ::RegCloseKey(key);
  if (status != ERROR_NO_MORE_ITEMS) return status;
  return ::RegDeleteKeyA(parent, name.c_str());
}

}  // namespace

std::optional<RegistryKey> RegistryKey::Create(const std::string& path) {
  auto impl = std::make_unique<Impl>();
  if (::RegCreateKeyExA(HKEY_CURRENT_USER, SubKey(path).c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS,
                        nullptr, &impl->key, nullptr) != ERROR_SUCCESS) {
    impl->key = nullptr;
    return std::nullopt;
  }
  return RegistryKey(std::move(impl));
}

std::optional<RegistryKey> RegistryKey::Open(const std::string& path) {
  auto impl = std::make_unique<Impl>();
  const std::string subKey = SubKey(path);
  LONG status = ::RegOpenKeyExA(HKEY_CURRENT_USER, subKey.c_str(), 0, KEY_ALL_ACCESS, &impl->key);
  if (status == ERROR_ACCESS_DENIED)
    status = ::RegOpenKeyExA(HKEY_CURRENT_USER, subKey.c_str(), 0, KEY_READ, &impl->key);
  if (status != ERROR_SUCCESS) {
    impl->key = nullptr;
    return std::nullopt;
  }
  return RegistryKey(std::move(impl));
}

RegistryKey::RegistryKey(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
RegistryKey::RegistryKey(RegistryKey&&) noexcept = default;
RegistryKey& RegistryKey::operator=(RegistryKey&&) noexcept = default;
RegistryKey::~RegistryKey() = default;

void RegistryKey::Close() { impl_.reset(); }

std::optional<RegValue> RegistryKey::QueryValue(const std::string& name) const {
  if (!impl_) return std::nullopt;
  RegValue value;
  DWORD size = 0;
  LONG status = ::RegQueryValueExA(impl_->key, name.c_str(), nullptr, &value.type, nullptr, &size);
  while (status == ERROR_SUCCESS || status == ERROR_MORE_DATA) {
    value.data.assign(size, '\0');
    DWORD got = size;
    status = ::RegQueryValueExA(impl_->key, name.c_str(), nullptr, &value.type,
                                reinterpret_cast<BYTE*>(value.data.data()), &got);
    if (status == ERROR_SUCCESS) {
      value.data.resize(got);
      return value;
    }
    size = got;  // grown meanwhile: try again with the size now needed
  }
  return std::nullopt;
}

bool RegistryKey::SetString(const std::string& name, const std::string& value) {
  return SetValue(name, kRegString, std::string_view(value.c_str(), value.size() + 1));
}

bool RegistryKey::SetValue(const std::string& name, DWORD type, std::string_view data) {
  if (!impl_) return false;
  return ::RegSetValueExA(impl_->key, name.c_str(), 0, type, reinterpret_cast<const BYTE*>(data.data()),
                          static_cast<DWORD>(data.size())) == ERROR_SUCCESS;
}

bool RegistryKey::DeleteValue(const std::string& name) {
  return impl_ && ::RegDeleteValueA(impl_->key, name.c_str()) == ERROR_SUCCESS;
}

std::vector<std::string> RegistryKey::ValueNames() const {
  std::vector<std::string> names;
  if (!impl_) return names;
  DWORD longest = 0;
  if (::RegQueryInfoKeyA(impl_->key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &longest, nullptr,
                         nullptr, nullptr) != ERROR_SUCCESS) {
    return names;
  }
  std::string name(longest + 1, '\0');
  for (DWORD index = 0;; ++index) {
    DWORD length = static_cast<DWORD>(name.size());
    LONG status = ::RegEnumValueA(impl_->key, index, name.data(), &length, nullptr, nullptr, nullptr, nullptr);
    if (status == ERROR_MORE_DATA) {  // a longer name was added meanwhile
      name.resize(name.size() * 2);
      --index;
      continue;
    }
    if (status != ERROR_SUCCESS) break;
    names.push_back(name.substr(0, length));
  }
  return names;
}

bool DeleteRegistryTree(const std::string& path) {
  const std::string subKey = SubKey(path);
  if (subKey.empty()) return false;  // never the whole hive
  LONG status = DeleteTree(HKEY_CURRENT_USER, subKey);
  return status == ERROR_SUCCESS || status == ERROR_FILE_NOT_FOUND;
}

// The system's registry stays where it is.
bool UseSettingsFile(const std::string&, SettingsForm, const std::vector<std::string>&) { return false; }
void UseDefaultSettingsFile() {}
std::string SettingsFileProblem() { return {}; }
std::string SettingsFilePath() { return {}; }
std::string WhySettingsCannotBeSaved() { return {}; }
TakeOver TakeOverRegistryKey(const std::string&, const std::string&, const std::string&) {
  return TakeOver::NothingToTake;
}

}  // namespace sys
