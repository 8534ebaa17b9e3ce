/*
 * Answers the plug-in's message boxes, menus and dialogs from a queue of scenario answers, each
 * tagged with its scenario line. Each show or run call asks Next for the front answer of the
 * matching kind. If no answer is waiting, the kind is wrong, or the answer names a button, item or
 * field the request lacks, the call goes through Fail. Fail keeps the first reason for TakeFailure
 * and returns -1 with an "unanswered" note. Fail counts failures in a row and ends the process at
 * kMaxFailures, running the giving-up hook first; any answer taken by Next resets that count.
 * Dialog answers change the request's items in place before the closing result is chosen.
 */
#include "farhost/ScriptedUI.hpp"

#include <cstdio>
#include <cstdlib>

#include "host/FARIntf.hpp"

namespace farhost {

namespace {

// Used only to word the reason when the front answer is for another kind of box than the one
// shown.
const char* KindName(AnswerKind kind) {
  switch (kind) {
    case AnswerKind::Message:
      return "message";
    case AnswerKind::Menu:
      return "menu";
    case AnswerKind::Dialog:
      return "dialog";
  }
  // Reached only for a value outside the three enumerators.
  return "?";
}

// The three item types that hold typed text; a Type edit on any other item is a misfit.
bool IsEdit(int type) { return type == DI_EDIT || type == DI_PSWEDIT || type == DI_FIXEDIT; }

// The first n characters of a UTF-8 text.
std::string FirstCharacters(const std::string& text, std::size_t n) {
  std::size_t i = 0;
  for (std::size_t count = 0; i < text.size() && count < n; ++count) {
    // Steps past one lead byte, then past its continuation bytes (10xxxxxx), so a character counts
    // once however many bytes it has. Example: "né!" with n 2 stops at byte 3 and keeps "né".
    ++i;
    while (i < text.size() && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) ++i;
  }
  return text.substr(0, i);
}

// The shared start of every misfit reason; the caller appends the box and what it lacks.
std::string Misfit(int line) { return "the answer of line " + std::to_string(line) + " does not fit: "; }

}  // namespace

std::string ScriptedUI::TakeFailure() {
  std::string failure = std::move(failure_);
  // A moved-from string is not promised to be empty, so it is cleared to let the next Fail record
  // its reason again.
  failure_.clear();
  return failure;
}

UserAnswer ScriptedUI::Fail(const std::string& why) {
  // Only the first reason since TakeFailure is kept; later reasons still go into their own notes.
  if (failure_.empty()) failure_ = why;
  // failures_ counts failures since an answer was last taken, so a plug-in that keeps reopening
  // unanswered boxes ends the run at the 50th.
  if (++failures_ >= kMaxFailures) {
    std::fprintf(stderr, "farhost: %s\nfarhost: the plug-in keeps asking after %d unanswered boxes; stopping\n",
                 failure_.c_str(), failures_);
    // Flushes every output stream, since _Exit ends the process without flushing streams or
    // running exit handlers.
    std::fflush(nullptr);
    if (givingUp_) givingUp_();
    std::_Exit(1);
  }
  json::Object note;
  note.Set("unanswered", why);
  // -1 is Esc, so the plug-in can return; the note tells the transcript why nobody answered.
  return UserAnswer{-1, std::move(note)};
}

const ScriptedUI::Queued* ScriptedUI::Next(AnswerKind kind, const std::string& what, std::string* why) {
  if (answers_.empty()) {
    *why = "the plug-in showed " + what + " that the scenario does not answer";
    return nullptr;
  }
  if (answers_.front().answer.kind != kind) {
    *why = "the answer of line " + std::to_string(answers_.front().line) + " is for a " +
           KindName(answers_.front().answer.kind) + ", but the plug-in showed " + what;
    // A mismatched answer is dropped too, so the queue moves on instead of failing every later box
    // on the same answer.
    answers_.pop_front();
    return nullptr;
  }
  // Moved into current_ so that the returned pointer stays valid after the pop; it holds until the
  // next call of Next.
  current_ = std::move(answers_.front());
  answers_.pop_front();
  failures_ = 0;
  return &current_;
}

UserAnswer ScriptedUI::ShowMessage(const MessageRequest& request) {
  std::string what = "a message box \"" + request.title + "\"";
  std::string why;
  const Queued* q = Next(AnswerKind::Message, what, &why);
  if (!q) return Fail(why);
  json::Object note;
  note.Set("line", q->line);
  // Esc closes without looking at the buttons; the note still records the scenario line.
  if (q->answer.close == AnswerCmd::Esc) return UserAnswer{-1, std::move(note)};
  // An index at or past the button count is a misfit: index 2 for a box with OK and Cancel fails.
  if (q->answer.index >= static_cast<int>(request.buttons.size()))
    return Fail(Misfit(q->line) + what + " has " + std::to_string(request.buttons.size()) + " button(s), no button " +
                std::to_string(q->answer.index));
  return UserAnswer{q->answer.index, std::move(note)};
}

UserAnswer ScriptedUI::ShowMenu(const MenuRequest& request) {
  std::string what = "a menu \"" + request.title + "\"";
  std::string why;
  const Queued* q = Next(AnswerKind::Menu, what, &why);
  if (!q) return Fail(why);
  json::Object note;
  note.Set("line", q->line);
  if (q->answer.close == AnswerCmd::Esc) return UserAnswer{-1, std::move(note)};
  int index = q->answer.index;
  // A separator cannot be chosen, so it counts as a misfit just like an index past the last item.
  if (index >= static_cast<int>(request.items.size()) || request.items[static_cast<std::size_t>(index)].separator)
    return Fail(Misfit(q->line) + what + " has no item " + std::to_string(index) + " to choose");
  return UserAnswer{index, std::move(note)};
}

UserAnswer ScriptedUI::RunDialog(DialogRequest& request) {
  std::string what = "a dialog \"" + request.helpTopic + "\"";
  std::string why;
  const Queued* q = Next(AnswerKind::Dialog, what, &why);
  if (!q) return Fail(why);
  std::string at = Misfit(q->line);
  auto& items = request.items;
  int count = static_cast<int>(items.size());
  json::Array edits;
  // Edits apply in order and directly to request.items, so a later edit sees an earlier one, and
  // edits made before a failing one stay applied.
  for (const auto& edit : q->answer.edits) {
    if (edit.item < 0 || edit.item >= count)
      return Fail(at + what + " has " + std::to_string(count) + " items, no item " + std::to_string(edit.item));
    DialogItemState& item = items[static_cast<std::size_t>(edit.item)];
    json::Object e;
    e.Set("item", edit.item);
    switch (edit.kind) {
      case DialogEdit::Type: {
        if (!IsEdit(item.type))
          return Fail(at + "item " + std::to_string(edit.item) + " of " + what + " is no edit field");
        // A fixed-width field takes only as many characters as it is wide.
        std::string kept = edit.text;
        // x1..x2 is inclusive: a field from column 5 to 9 keeps 5 characters. With x2 below x1 the
        // text is kept whole.
        if (item.type == DI_FIXEDIT && item.x2 >= item.x1)
          kept = FirstCharacters(kept, static_cast<std::size_t>(item.x2 - item.x1 + 1));
        item.data = kept;
        // The transcript records both what the scenario typed and what the field kept.
        e.Set("typed", edit.text);
        e.Set("Data", kept);
        break;
      }
      case DialogEdit::Toggle:
        if (item.type != DI_CHECKBOX)
          return Fail(at + "item " + std::to_string(edit.item) + " of " + what + " is no check box");
        // Flips between 0 and 1; any nonzero state counts as checked.
        item.selected = item.selected ? 0 : 1;
        e.Set("Selected", item.selected);
        break;
      case DialogEdit::Radio: {
        if (item.type != DI_RADIOBUTTON)
          return Fail(at + "item " + std::to_string(edit.item) + " of " + what + " is no radio button");
        // The group: from the item that starts it to the next start or non-radio item.
        int first = edit.item;
        // Walks back while the item does not start a group and the one before it is a radio
        // button. Example: radios at 3, 4 and 5 with DIF_GROUP on 3; choosing 5 walks back to 3.
        while (first > 0 && !(items[static_cast<std::size_t>(first)].flags & DIF_GROUP) &&
               items[static_cast<std::size_t>(first - 1)].type == DI_RADIOBUTTON)
          --first;
        for (int i = first; i < count; ++i) {
          auto& r = items[static_cast<std::size_t>(i)];
          // Stops at a non-radio item or at the next group start, so only the chosen button of its
          // own group ends up selected.
          if (r.type != DI_RADIOBUTTON || (i > first && (r.flags & DIF_GROUP))) break;
          r.selected = i == edit.item ? 1 : 0;
        }
        e.Set("Selected", 1);
        break;
      }
    }
    edits.push_back(std::move(e));
  }
  json::Object note;
  note.Set("line", q->line);
  if (!edits.empty()) note.Set("edits", std::move(edits));
  int result = -1;
  switch (q->answer.close) {
    case AnswerCmd::Esc:
      result = -1;
      break;
    case AnswerCmd::Index:
      result = q->answer.index;
      // Closing by index must name an existing item; an index at or past the item count is a
      // misfit.
      if (result >= count)
        return Fail(at + what + " has " + std::to_string(count) + " items, none " + std::to_string(result) +
                    " to close it");
      break;
    case AnswerCmd::Enter:
      // Enter closes with the default button, or else with the focused item.
      for (int i = 0; i < count && result < 0; ++i)
        if (items[static_cast<std::size_t>(i)].defaultButton) result = i;
      // Runs only when no default button set result, since result is still -1.
      for (int i = 0; i < count && result < 0; ++i)
        if (items[static_cast<std::size_t>(i)].focus) result = i;
      // With neither, Enter has nothing to close the dialog with.
      if (result < 0) return Fail(at + what + " has neither a default button nor a focused item for Enter");
      break;
  }
  return UserAnswer{result, std::move(note)};
}

}  // namespace farhost
