/*
 * Builds the warning boxes about journals of queued work: the offer of left work with its Keep and
 * Drop answer, and notices of journals that are damaged, cannot be written or were not removed.
 */
#include "levels/dialogs/JournalDialogs.hpp"

#include "common/Common.hpp"
#include "common/ScreenPath.hpp"
#include "host/FARLang.hpp"
#include "lang/Msg.hpp"

LeftWorkAnswer AskAboutLeftWork(const std::vector<LeftJournal>& journals) {
  constexpr std::size_t kShownJournals = 8;
  FarValues box;
  box.emplace_back(int{msg::LeftWorkTitle});
  bool handed = false;
  // At most eight journals are listed; a journal that was handed on adds two lines, its request
  // and the unknown outcome.
  for (std::size_t i = 0; i < journals.size() && i < kShownJournals; ++i) {
    const JournalContent& content = journals[i].content;
    box.emplace_back(
        FormatMsg(msg::LeftWorkEntry, {TapeNameOf(content.catalogue), std::to_string(content.work.Count())}));
    if (content.handed) {
      handed = true;
      // The request's name: its folder is the temporary or the request
      // folder, and a whole path would not fit the line.
      const std::string& request = content.handed->request;
      // Cuts at the last backslash or colon, so "C:REQ.001" also gives "REQ.001".
      const std::size_t folderEnd = request.find_last_of("\\:");
      const std::string name = folderEnd == std::string::npos ? request : request.substr(folderEnd + 1);
      box.emplace_back(FormatMsg(msg::LeftWorkHanded, {name, content.handed->at}));
      box.emplace_back(int{msg::LeftWorkUnknown});
    }
  }
  if (journals.size() > kShownJournals) box.emplace_back("... +" + std::to_string(journals.size() - kShownJournals));
  // Unlisted journals also count, so the button order reflects every journal.
  for (std::size_t i = kShownJournals; i < journals.size(); ++i) handed = handed || journals[i].content.handed;
  box.emplace_back(int{msg::LeftWorkWhy});
  // The first button is Drop when any work was handed on, and Keep otherwise.
  box.emplace_back(handed ? int{msg::LeftWorkDrop} : int{msg::LeftWorkKeep});
  box.emplace_back(handed ? int{msg::LeftWorkKeep} : int{msg::LeftWorkDrop});
  const int button = FarMessage(FMSG_WARNING, "LeftWork", box, 2);
  // Esc or a closed box gives a negative button: the offer is made again later.
  if (button < 0) return LeftWorkAnswer::Later;
  // Undoes the swap: button 0 with handed work is Drop, button 0 without is Keep; button 1 is the
  // other answer.
  return (button == 0) != handed ? LeftWorkAnswer::Keep : LeftWorkAnswer::Drop;
}

void ShowDamagedJournal(const DamagedJournal& damaged) {
  FarMessage(
      FMSG_WARNING, "LeftWork",
      {int{msg::LeftWorkTitle}, int{msg::JournalDamaged}, ScreenPath(damaged.keptAs), damaged.problem, int{msg::Ok}},
      1);
}

void ShowUnwritableJournal(const std::string& path) {
  FarMessage(FMSG_WARNING, "LeftWork",
             {int{msg::PluginsMenuLine}, int{msg::JournalUnwritable}, ScreenPath(path), int{msg::Ok}}, 1);
}

void ShowUnremovedJournals(const std::vector<std::string>& paths) {
  for (const std::string& path : paths) {
    FarMessage(FMSG_WARNING, "LeftWork",
               {int{msg::PluginsMenuLine}, int{msg::JournalNotRemoved}, ScreenPath(path), int{msg::Ok}}, 1);
  }
}
