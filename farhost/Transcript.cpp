/*
 * Keeps each event as a JSON record in memory and, once a file or standard output is set, writes
 * it at once as one serialized line. ownsFile_ decides whether the stream is closed; standard
 * output is flushed but never closed. Any write or flush error sets writeFailed_, which Finish
 * reports.
 */
#include "farhost/Transcript.hpp"

#include <filesystem>

namespace farhost {

Transcript::~Transcript() {
  if (file_ && ownsFile_) std::fclose(file_);
}

void Transcript::UseStandardOutput() {
  if (file_ && ownsFile_) std::fclose(file_);
  file_ = stdout;
  ownsFile_ = false;
}

bool Transcript::OpenFile(const std::string& nativePath) {
  if (file_ && ownsFile_) std::fclose(file_);
  ownsFile_ = true;
  // A new file starts a fresh error record; events already kept in memory are not written to it.
  writeFailed_ = false;
  // Through std::filesystem so that a UTF-8 name means the same on Windows.
  std::filesystem::path path(std::u8string(nativePath.begin(), nativePath.end()));
#ifdef _WIN32
  file_ = _wfopen(path.c_str(), L"wb");
#else
  file_ = std::fopen(path.c_str(), "wb");
#endif
  return file_ != nullptr;
}

bool Transcript::Finish() {
  if (file_ && std::fflush(file_) != 0) writeFailed_ = true;
  if (file_ && ownsFile_ && std::fclose(file_) != 0) writeFailed_ = true;
  // After Finish no event is written any more, though Add still keeps events in memory.
  file_ = nullptr;
  return !writeFailed_;
}

std::size_t Transcript::Add(const std::string& event, json::Object fields) {
  json::Object record;
  // seq counts from 1, so the first event has seq 1 and index 0.
  record.Set("seq", events_.size() + 1);
  record.Set("line", line_);
  record.Set("event", event);
  if (!calls_.empty()) record.Set("in", calls_.back());
  for (auto& [key, value] : fields.Members()) record.Set(key, value);
  events_.emplace_back(std::move(record));
  if (file_) {
    std::string text = json::Serialize(events_.back());
    text += '\n';
    // Flushing after each line keeps the file complete up to a crash.
    if (std::fwrite(text.data(), 1, text.size(), file_) != text.size() || std::fflush(file_) != 0) {
      writeFailed_ = true;
    }
  }
  return events_.size() - 1;
}

}  // namespace farhost
