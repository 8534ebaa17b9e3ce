#include "farhost/RunRegistry.hpp"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <iterator>

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#else
#include <cstdlib>
#endif

#include "platform/posix/RegFile.hpp"

namespace farhost {

namespace {

std::filesystem::path PathOf(const std::string& utf8) {
  return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

// The document in the registry file: an empty one when there is no file;
// nothing, with the reason, when the file is no registry file or cannot be
// read. The file is only read.
std::optional<sys::detail::RegDocument> ReadRegistryFile(const std::string& file, std::string* error) {
  std::error_code ec;
  auto status = std::filesystem::status(PathOf(file), ec);
  if (status.type() == std::filesystem::file_type::not_found) return sys::detail::RegDocument();
  if (ec || status.type() != std::filesystem::file_type::regular) {
    *error = "the registry file " + file + " is not a regular file";
    return std::nullopt;
  }
  std::ifstream in(PathOf(file), std::ios::binary);
  std::string text(std::istreambuf_iterator<char>(in), {});
  if (!in.is_open() || in.bad()) {
    *error = "the registry file " + file + " cannot be read";
    return std::nullopt;
  }
  std::string why;
  auto document = sys::detail::ParseRegFile(text, &why);
  if (!document)
    *error = "the registry file " + file + " is refused, " + why +
             " (it is left as it is; give another file, or mend this one)";
  return document;
}

}  // namespace

#ifdef _WIN32

namespace {

using sys::detail::RegDocument;

// Deletes a key and everything below it (RegDeleteTree is newer than the
// Windows this builds for).
void DeleteTree(HKEY parent, const std::string& path) {
  HKEY key;
  if (RegOpenKeyExA(parent, path.c_str(), 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS) return;
  char name[256];
  while (true) {
    DWORD length = sizeof name;
    if (RegEnumKeyExA(key, 0, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
    DeleteTree(key, name);
  }
  RegCloseKey(key);
  RegDeleteKeyA(parent, path.c_str());
}

// Adds a key, its values and every key below it to the document.
void Export(HKEY key, const std::string& path, RegDocument& document) {
  DWORD subkeys = 0, maxSubkey = 0, values = 0, maxName = 0, maxData = 0;
  if (RegQueryInfoKeyA(key, nullptr, nullptr, nullptr, &subkeys, &maxSubkey, nullptr, &values, &maxName, &maxData,
                       nullptr, nullptr) != ERROR_SUCCESS)
    return;
  auto& node = document.Ensure(path);
  std::string name(maxName + 1, '\0');
  std::string data(maxData + 1, '\0');
  for (DWORD i = 0; i < values; ++i) {
    DWORD nameLength = static_cast<DWORD>(name.size());
    DWORD dataLength = static_cast<DWORD>(data.size());
    DWORD type = 0;
    if (RegEnumValueA(key, i, name.data(), &nameLength, nullptr, &type, reinterpret_cast<BYTE*>(data.data()),
                      &dataLength) != ERROR_SUCCESS)
      continue;
    node.values.push_back({name.substr(0, nameLength), type, data.substr(0, dataLength)});
  }
  std::string subkey(maxSubkey + 1, '\0');
  for (DWORD i = 0; i < subkeys; ++i) {
    DWORD length = static_cast<DWORD>(subkey.size());
    if (RegEnumKeyExA(key, i, subkey.data(), &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) continue;
    std::string child = subkey.substr(0, length);
    HKEY childKey;
    if (RegOpenKeyExA(key, child.c_str(), 0, KEY_READ, &childKey) != ERROR_SUCCESS) continue;
    Export(childKey, path.empty() ? child : path + "\\" + child, document);
    RegCloseKey(childKey);
  }
}

}  // namespace

struct RunRegistry::Impl {
  std::string file;
  bool clear = false;
  bool begun = false;
  sys::detail::RegDocument content;  // read at Open, put in the private key at Begin
  std::string privatePath;
  HKEY privateKey = nullptr;
};

std::unique_ptr<RunRegistry> RunRegistry::Open(const std::string& file, bool clear, std::string* error) {
  auto content = ReadRegistryFile(file, error);
  if (!content) return nullptr;
  auto impl = std::make_unique<Impl>();
  impl->file = file;
  impl->clear = clear;
  impl->content = std::move(*content);
  impl->privatePath = "Software\\farhost\\run-" + std::to_string(GetCurrentProcessId());
  DeleteTree(HKEY_CURRENT_USER, impl->privatePath);  // left by an earlier process of this id
  DWORD disposition = 0;
  if (RegCreateKeyExA(HKEY_CURRENT_USER, impl->privatePath.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                      &impl->privateKey, &disposition) != ERROR_SUCCESS) {
    *error = "cannot create the private registry key " + impl->privatePath;
    return nullptr;
  }
  if (RegOverridePredefKey(HKEY_CURRENT_USER, impl->privateKey) != ERROR_SUCCESS) {
    RegCloseKey(impl->privateKey);
    DeleteTree(HKEY_CURRENT_USER, impl->privatePath);
    *error = "this system cannot redirect HKEY_CURRENT_USER (RegOverridePredefKey)";
    return nullptr;
  }
  return std::unique_ptr<RunRegistry>(new RunRegistry(std::move(impl)));
}

bool RunRegistry::Begin(std::string*) {
  impl_->begun = true;
  if (impl_->clear) return true;
  DWORD disposition = 0;
  for (const auto& node : impl_->content.keys()) {
    HKEY key;
    if (RegCreateKeyExA(HKEY_CURRENT_USER, node.path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                        &disposition) != ERROR_SUCCESS)
      continue;
    for (const auto& value : node.values)
      RegSetValueExA(key, value.name.c_str(), 0, value.type, reinterpret_cast<const BYTE*>(value.data.data()),
                     static_cast<DWORD>(value.data.size()));
    RegCloseKey(key);
  }
  return true;
}

bool RunRegistry::Save(std::string* error) {
  if (!impl_->begun) return true;  // the run never started: the file stays as it was
  RegDocument document;
  Export(HKEY_CURRENT_USER, "", document);
  // Whole or not at all: a temporary file beside it, then renamed over it.
  std::filesystem::path target = PathOf(impl_->file);
  std::filesystem::path temporary = target;
  temporary += L".tmp." + std::to_wstring(GetCurrentProcessId());
  std::string text = sys::detail::FormatRegFile(document);
  bool ok = false;
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    ok = out && out.write(text.data(), static_cast<std::streamsize>(text.size())) && out.flush();
  }
  ok = ok && MoveFileExW(temporary.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
  if (!ok) {
    DeleteFileW(temporary.c_str());
    if (error) *error = "cannot write the registry file " + impl_->file;
    return false;
  }
  impl_->begun = false;  // written: the destructor has nothing left to do
  return true;
}

RunRegistry::~RunRegistry() {
  Save(nullptr);
  RegOverridePredefKey(HKEY_CURRENT_USER, nullptr);
  RegCloseKey(impl_->privateKey);
  DeleteTree(HKEY_CURRENT_USER, impl_->privatePath);
  // The common parent goes too once no other run uses it (a key with
  // subkeys is not deleted).
  RegDeleteKeyA(HKEY_CURRENT_USER, "Software\\farhost");
}

#else

struct RunRegistry::Impl {
  std::string file;  // absolute
  bool clear = false;
};

std::unique_ptr<RunRegistry> RunRegistry::Open(const std::string& file, bool clear, std::string* error) {
  std::error_code ec;
  auto absolute = std::filesystem::absolute(PathOf(file), ec);
  if (ec) {
    *error = "bad registry file name " + file;
    return nullptr;
  }
  if (!ReadRegistryFile(file, error)) return nullptr;
  return std::unique_ptr<RunRegistry>(new RunRegistry(std::make_unique<Impl>(Impl{absolute.string(), clear})));
}

bool RunRegistry::Begin(std::string* error) {
  if (impl_->clear) {
    // Emptied in place, so that a link and the file's permissions stay.
    std::error_code ec;
    if (std::filesystem::exists(impl_->file, ec)) {
      std::ofstream out(impl_->file, std::ios::binary | std::ios::trunc);
      if (!out || !(out << "REGEDIT4\n\n") || !out.flush()) {
        *error = "cannot clear the registry file " + impl_->file;
        return false;
      }
    }
  }
  // The platform layer reads the variable at every registry operation.
  setenv("MURVEK_REGISTRY", impl_->file.c_str(), 1);
  return true;
}

bool RunRegistry::Save(std::string*) { return true; }

RunRegistry::~RunRegistry() = default;

#endif

RunRegistry::RunRegistry(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

}  // namespace farhost
