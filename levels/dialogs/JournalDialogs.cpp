#include "levels/dialogs/JournalDialogs.hpp"

#include "common/ScreenPath.hpp"
#include "host/FARLang.hpp"
#include "lang/Msg.hpp"

LeftWorkAnswer AskAboutLeftWork(const std::string& tapeName, int entries) {
  const int button =
      FarMessage(FMSG_WARNING, nullptr,
                 {int{msg::LeftWorkTitle}, FormatMsg(msg::LeftWorkLine, {tapeName, std::to_string(entries)}),
                  int{msg::LeftWorkWhy}, int{msg::LeftWorkKeep}, int{msg::LeftWorkDrop}},
                 2);
  switch (button) {
    case 0:
      return LeftWorkAnswer::Keep;
    case 1:
      return LeftWorkAnswer::Drop;
    default:
      return LeftWorkAnswer::Later;
  }
}

void ShowDamagedJournal(const DamagedJournal& damaged) {
  FarMessage(
      FMSG_WARNING, nullptr,
      {int{msg::LeftWorkTitle}, int{msg::JournalDamaged}, ScreenPath(damaged.keptAs), damaged.problem, int{msg::Ok}},
      1);
}

void ShowUnwritableJournal(const std::string& path) {
  FarMessage(FMSG_WARNING, nullptr,
             {int{msg::LeftWorkTitle}, int{msg::JournalUnwritable}, ScreenPath(path), int{msg::Ok}}, 1);
}
