#include "library/work/WorkJournal.hpp"

#include <algorithm>
#include <string_view>

#include "common/Common.hpp"
#include "config/ConfigU.hpp"

namespace {

constexpr std::string_view kJournal = ".jnl";
constexpr int kMostLevelsOfATape = 999;

// A file of the same name with another extension.
std::string Beside(const std::string& journal, std::string_view extension) {
  return journal.substr(0, journal.size() - kJournal.size()) + std::string(extension);
}

// Makes every missing folder of the path; true when it exists then.
bool MakeFolders(const std::string& path) {
  if (DirectoryExists(path)) return true;
  for (std::size_t at = 1; at <= path.size(); ++at) {
    if (at != path.size() && path[at] != '\\') continue;
    const std::string folder = path.substr(0, at);
    if (!folder.empty() && folder.back() != ':' && !DirectoryExists(folder)) sys::CreateDirectory(folder);
  }
  return DirectoryExists(path);
}

// Moves a damaged journal aside under a free name; the name it has then.
std::string SetAside(const std::string& journal) {
  std::string target = Beside(journal, ".bad");
  for (int n = 1; n <= kMostLevelsOfATape; ++n) {
    switch (sys::MoveFileNoReplace(journal, target)) {
      case sys::NewName::Made:
        return target;
      case sys::NewName::Taken:
        target = Beside(journal, std::string(".").append(std::to_string(n)).append(".bad"));
        break;
      case sys::NewName::Failed:
        return journal;
    }
  }
  return journal;
}

}  // namespace

bool LeftJournal::Remove() { return sys::DeleteFile(path) || !sys::NameExists(path); }

LeftWork TakeLeftJournals(const std::function<bool(const std::string& catalogue)>& wanted) {
  LeftWork left;
  if (JournalFolder().empty()) return left;
  constexpr DWORD kFilesOnly = sys::kAttrReadOnly | sys::kAttrHidden | sys::kAttrSystem | sys::kAttrArchive;
  std::vector<sys::FindRecord> files = sys::FindFiles(JournalFolder() + "\\*.jnl", kFilesOnly);
  // Offered in the same order on every system.
  std::sort(files.begin(), files.end(), [](const auto& a, const auto& b) { return a.name < b.name; });
  for (const sys::FindRecord& found : files) {
    if (!std::string_view(found.name).ends_with(kJournal)) continue;
    const std::string path = JournalFolder() + "\\" + found.name;
    std::optional<sys::FileLock> lock = sys::FileLock::TryHold(Beside(path, ".lck"));
    if (!lock) continue;  // its level runs
    // Its level may have placed the work and let go meanwhile.
    const std::optional<std::string> text = sys::ReadSharedFile(path);
    if (!text) continue;
    std::string problem;
    std::optional<JournalContent> content = ParseJournal(*text, &problem);
    if (!content) {
      left.damaged.push_back({SetAside(path), problem});
      continue;
    }
    if (wanted(content->catalogue)) left.journals.push_back({path, std::move(*lock), std::move(*content)});
  }
  return left;
}

WorkJournal::WorkJournal(std::string catalogue, std::string tapeName)
    : catalogue_(std::move(catalogue)), tapeName_(std::move(tapeName)) {}

bool WorkJournal::Claim() {
  if (JournalFolder().empty() || !MakeFolders(JournalFolder())) return false;
  for (int n = 1; n <= kMostLevelsOfATape; ++n) {
    const std::string path = JournalFolder() + "\\" + tapeName_ + "." + std::to_string(n) + std::string(kJournal);
    std::optional<sys::FileLock> lock = sys::FileLock::TryHold(Beside(path, ".lck"));
    // A journal nobody holds is left work: it waits to be offered.
    if (!lock || sys::NameExists(path)) continue;
    path_ = path;
    lock_ = std::move(lock);
    return true;
  }
  return false;
}

JournalOutcome WorkJournal::Keep(const PendingWork& work) {
  JournalOutcome outcome;
  if (work.Empty()) {
    handed_.reset();
    if (lock_) {
      if (!sys::DeleteFile(path_) && sys::NameExists(path_)) outcome.unremoved.push_back(path_);
      sys::DeleteFile(Beside(path_, ".new"));  // left by a rename that failed
      lock_.reset();
      path_.clear();
    }
  } else if (JournalFolder().empty()) {
    return outcome;
  } else if (!lock_ && !Claim()) {
    outcome.unwritten = JournalFolder();
    return outcome;
  } else {
    // Written whole beside and renamed over: a journal is old or new, never
    // cut; a new file that could not be made whole goes.
    const std::string fresh = Beside(path_, ".new");
    if (!sys::WriteNewFile(fresh, JournalText(catalogue_, work, handed_)) || !sys::MoveFileReplace(fresh, path_)) {
      sys::DeleteFile(fresh);
      outcome.unwritten = path_;
      return outcome;
    }
  }
  // The work of the journals taken over is safe here now.
  for (LeftJournal& left : merged_) {
    if (!left.Remove()) outcome.unremoved.push_back(left.path);
  }
  merged_.clear();
  return outcome;
}

JournalOutcome WorkJournal::Hand(const PendingWork& work, HandedOn handed) {
  handed_ = std::move(handed);
  return Keep(work);
}

void WorkJournal::TakeOver(LeftJournal&& left) {
  if (lock_) {
    merged_.push_back(std::move(left));
    return;
  }
  path_ = left.path;
  lock_ = std::move(left.lock);
}
