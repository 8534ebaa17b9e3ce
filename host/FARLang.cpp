/*
 * Keeps the host's startup table and wraps its message-string, message-box and dialog services so
 * callers pass plain values. KeepStartupInfo must run first; until then the service pointers are
 * null and GetMsg answers "", ShowMessage -1 and FarDialog false. FarMessage breaks long body
 * lines before showing them; FarDialog builds dialog records from eight values per item and writes
 * back bound booleans and texts only when the first button confirmed. ReportException rethrows the
 * exception in flight and shows it as an "Application Error" box, or an ExpectedFault as a plain
 * message.
 */
#include "host/FARLang.hpp"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <memory>
#include <optional>
#include <typeinfo>

#if defined(__GNUC__)
#include <cxxabi.h>
#endif

#include "host/Failure.hpp"
#include "host/MessageLines.hpp"
#include "lang/Msg.hpp"
#include "platform/System.hpp"

PluginStartupInfo StartupInfo{};

// Clears first, then copies the host's StructSize bytes when smaller than this record: a 300-byte
// table fills the first 300 bytes and leaves later service pointers null; a size of 0, negative or
// larger copies the whole record.
void KeepStartupInfo(const PluginStartupInfo& info) {
  StartupInfo = PluginStartupInfo{};
  std::size_t size = sizeof(StartupInfo);
  if (info.StructSize > 0 && static_cast<std::size_t>(info.StructSize) < size) {
    size = static_cast<std::size_t>(info.StructSize);
  }
  std::memcpy(&StartupInfo, &info, size);
}

// Never returns null, so callers can hand the result straight to string code.
const char* GetMsg(int msgId) {
  if (StartupInfo.GetMsg == nullptr) return "";
  const char* text = StartupInfo.GetMsg(StartupInfo.ModuleNumber, msgId);
  return text != nullptr ? text : "";
}

std::string FormatMsg(int msgId, std::initializer_list<std::string_view> args) {
  return FormatText(GetMsg(msgId), args);
}

namespace {

// The text a message-box value stands for.
const char* MessageText(const FarValue& value) {
  // A number is a message id, a null text becomes "", an owned string lends its buffer for as long
  // as the values live, and any other alternative shows as one blank.
  if (const int* number = std::get_if<int>(&value)) return GetMsg(*number);
  if (const auto* text = std::get_if<const char*>(&value)) return *text != nullptr ? *text : "";
  if (const auto* owned = std::get_if<std::string>(&value)) return owned->c_str();
  return " ";
}

int ShowMessage(unsigned flags, const char* helpTopic, const std::vector<const char*>& items, int buttonsNumber) {
  if (StartupInfo.Message == nullptr) return -1;
  return StartupInfo.Message(StartupInfo.ModuleNumber, flags, helpTopic, items.data(), static_cast<int>(items.size()),
                             buttonsNumber);
}

[[noreturn]] void BadDescription(std::size_t item, const char* what) {
  throw std::logic_error("Dialog item " + std::to_string(item) + ": " + what);
}

}  // namespace

int FarMessage(unsigned flags, const char* helpTopic, const FarValues& values, int buttonsNumber) {
  // Body lines wider than the box are broken here, since the host cuts
  // them at the box's edge, and so are lines with line feeds; the title
  // and the buttons stay as they are.
  const std::size_t width = MessageLineWidth();
  // Values from bodyEnd on are buttons: 5 values with 1 button give bodyEnd 4, so index 0 is the
  // title, 1 to 3 the body and 4 the button; a negative count is taken as 0.
  const std::size_t bodyEnd = values.size() - std::min<std::size_t>(values.size(), std::max(buttonsNumber, 0));
  std::vector<std::string> lines;
  for (std::size_t i = 0; i < values.size(); ++i) {
    const std::string_view text = MessageText(values[i]);
    if (i == 0 || i >= bodyEnd || (text.size() <= width && text.find('\n') == std::string_view::npos)) {
      lines.emplace_back(text);
      continue;
    }
    for (std::string& line : WrapMessageText(text, width)) lines.push_back(std::move(line));
  }
  // Pointers are taken only after lines is complete, since growing lines could move the strings'
  // characters.
  std::vector<const char*> items;
  items.reserve(lines.size());
  for (const std::string& line : lines) items.push_back(line.c_str());
  return ShowMessage(flags, helpTopic, items, buttonsNumber);
}

void ShowTooLong(const std::string& text, std::size_t limit) {
  FarMessage(FMSG_WARNING, nullptr,
             {int{msg::TooLongTitle}, int{msg::TooLongLine}, text, FormatMsg(msg::TooLongRule, {std::to_string(limit)}),
              int{msg::Ok}},
             1);
}

bool FarDialog(const char* helpTopic, const FarValues& values) {
  // Eight values per item: type, X1, Y1, X2, focus, state, flags and data; values left over past a
  // multiple of eight are ignored.
  const std::size_t count = values.size() / 8;
  if (count == 0 || StartupInfo.Dialog == nullptr) return false;

  std::vector<FarDialogItem> items(count);
  std::vector<bool*> boundStates(count, nullptr);
  std::vector<std::string*> boundTexts(count, nullptr);
  int firstButton = -1;

  for (std::size_t i = 0; i < count; ++i) {
    const FarValue* v = &values[i * 8];
    FarDialogItem& item = items[i];
    auto integer = [&](int k) {
      if (const int* n = std::get_if<int>(&v[k])) return *n;
      BadDescription(i, "expected an integer");
    };
    item.Type = integer(0);
    item.X1 = integer(1);
    item.Y1 = integer(2);
    item.X2 = integer(3);
    // Every item gets Y2 0 here; only item 0, the frame, is given a bottom row below.
    item.Y2 = 0;
    if (const bool* focus = std::get_if<bool>(&v[4])) {
      item.Focus = *focus ? -1 : 0;
    } else {
      BadDescription(i, "the focus must be a boolean");
    }
    if (const bool* state = std::get_if<bool>(&v[5])) {
      item.Selected = *state ? 1 : 0;
    } else if (bool* const* bound = std::get_if<bool*>(&v[5])) {
      boundStates[i] = *bound;
      item.Selected = (*bound != nullptr && **bound) ? 1 : 0;
    } else if (const auto* history = std::get_if<const char*>(&v[5])) {
      item.History = *history;
    } else if (!std::holds_alternative<std::nullptr_t>(v[5])) {
      BadDescription(i, "the state must be a boolean, a bound boolean or a history name");
    }
    item.Flags = static_cast<unsigned>(integer(6));
    // The first button becomes the default, and the dialog counts as confirmed only when its index
    // comes back.
    if (item.Type == DI_BUTTON && firstButton < 0) {
      firstButton = static_cast<int>(i);
      item.DefaultButton = -1;
    }
    const FarValue& data = v[7];
    if (const int* number = std::get_if<int>(&data)) {
      CopyToField(item.Data, GetMsg(*number));
    } else if (std::string* const* bound = std::get_if<std::string*>(&data)) {
      boundTexts[i] = *bound;
      if (*bound != nullptr) CopyToField(item.Data, **bound);
    } else if (const auto* text = std::get_if<const char*>(&data)) {
      if (*text != nullptr) CopyToField(item.Data, *text);
    } else if (const auto* owned = std::get_if<std::string>(&data)) {
      CopyToField(item.Data, *owned);
    } else if (!std::holds_alternative<std::nullptr_t>(data)) {
      BadDescription(i, "the data must be a message number or a bound text");
    }
  }

  // The frame encloses every item.
  const int lastRow = items.back().Y1;
  // items[0] is taken as the frame, from row 1 to one below the last item's row: last item at row
  // 5 gives frame rows 1 to 6 and a dialog 8 rows high.
  items[0].Y1 = 1;
  items[0].Y2 = lastRow + 1;

  const int result = StartupInfo.Dialog(StartupInfo.ModuleNumber, -1, -1, items[0].X2 + 4, lastRow + 3, helpTopic,
                                        items.data(), static_cast<int>(count));
  const bool confirmed = firstButton >= 0 && result == firstButton;
  if (!confirmed) return false;

  // A text given back as it was shown keeps its whole value, also one that
  // fills its field or was shown cut. Any other text that fills the field
  // may have been cut by the host as it was typed: refused, and nothing of
  // the dialog is taken.
  std::vector<std::optional<std::string>> typed(count);
  for (std::size_t i = 0; i < count; ++i) {
    if (boundTexts[i] == nullptr) continue;
    std::string text = FieldText(items[i].Data);
    // A text equal to the first 511 characters of its bound string was left alone, so the bound
    // string keeps its whole value.
    if (text == std::string_view(*boundTexts[i]).substr(0, sizeof items[i].Data - 1)) continue;
    // Data holds 511 characters plus its terminator; a returned text that long may have been cut,
    // and the limit shown is 510.
    if (text.size() >= sizeof items[i].Data - 1) {
      ShowTooLong(text, sizeof items[i].Data - 2);
      return false;
    }
    typed[i] = std::move(text);
  }
  // Writing back only after every text passed means a refusal leaves all bound values untouched.
  for (std::size_t i = 0; i < count; ++i) {
    if (boundStates[i] != nullptr) *boundStates[i] = (items[i].Selected & 0xFF) != 0;
    if (typed[i]) *boundTexts[i] = std::move(*typed[i]);
  }
  return true;
}

namespace {

std::string Demangled(const char* name) {
#if defined(__GNUC__)
  int status = 0;
  // The GCC ABI demangler allocates with malloc, so unique_ptr frees it with std::free; on failure
  // the raw name is used.
  std::unique_ptr<char, decltype(&std::free)> readable(abi::__cxa_demangle(name, nullptr, nullptr, &status),
                                                       &std::free);
  if (status == 0 && readable) return readable.get();
#endif
  return name;
}

std::string FileNameOf(const std::string& path) {
  std::size_t cut = path.find_last_of("\\/");
  return cut == std::string::npos ? path : path.substr(cut + 1);
}

struct FailureInFlight {
  std::string kind;
  std::string message;
  const void* address = nullptr;
};

FailureInFlight CurrentFailure() {
  FailureInFlight failure;
  try {
    // Rethrows the exception being handled, so this must run inside a catch block; a Failure
    // brings its address, others leave it null.
    throw;
  } catch (const Failure& e) {
    failure = {Demangled(typeid(e).name()), e.what(), e.Address()};
  } catch (const std::exception& e) {
    failure = {Demangled(typeid(e).name()), e.what(), nullptr};
  } catch (...) {
#if defined(__GNUC__)
    const std::type_info* type = abi::__cxa_current_exception_type();
    failure.kind = type != nullptr ? Demangled(type->name()) : "unknown";
#else
    failure.kind = "unknown";
#endif
  }
  return failure;
}

}  // namespace

void ShowFault(const std::string& text) {
  FarMessage(FMSG_WARNING, nullptr, {int{msg::PluginsMenuLine}, text, int{msg::Ok}}, 1);
}

void ReportException() {
  try {
    throw;
  } catch (const ExpectedFault& fault) {
    ShowFault(fault.what());
    return;
  } catch (...) {
  }
  const FailureInFlight failure = CurrentFailure();
  const std::string module = FileNameOf(sys::ModuleFileNameOf(reinterpret_cast<const void*>(&ReportException)));
  // A period is added only when the message lacks one, so each sentence ends alike before the
  // split below.
  const char* period = !failure.message.empty() && failure.message.back() != '.' ? "." : "";

  char buffer[1024];
  std::snprintf(buffer, sizeof buffer, "Exception %s in module %s at %08" PRIXPTR ".\n%s%s", failure.kind.c_str(),
                module.c_str(), reinterpret_cast<std::uintptr_t>(failure.address), failure.message.c_str(), period);
  for (char& c : buffer) {
    if (c == '\0') break;
    if (c == '\n') c = ' ';
  }

  // One line per sentence: cut at every period followed by a blank; a
  // sentence of the message wider than the screen goes on in the next line
  // (the header, ours, stays one line).
  const std::size_t width = MessageLineWidth();
  std::vector<std::string> lines{"Application Error"};
  const auto addSentence = [&](std::string_view sentence) {
    if (lines.size() == 1) {
      lines.emplace_back(sentence);
      return;
    }
    for (std::string& line : WrapMessageText(sentence, width)) lines.push_back(std::move(line));
  };
  std::string_view rest(buffer);
  // Each ". " ends a sentence and its period is dropped with the blank: "Exception X in module
  // m.dll at 00000000. Bad input." gives "Exception X in module m.dll at 00000000" and "Bad
  // input.".
  for (std::size_t cut; (cut = rest.find(". ")) != std::string_view::npos;) {
    addSentence(rest.substr(0, cut));
    rest.remove_prefix(cut + 2);
  }
  addSentence(rest);

  std::vector<const char*> items;
  for (const std::string& line : lines) items.push_back(line.c_str());
  items.push_back(GetMsg(msg::Ok));
  ShowMessage(FMSG_WARNING, "Exception", items, 1);
}
