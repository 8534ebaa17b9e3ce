/*
 * Holds the schema of transcript events as constant tables and checks names against it. Each event
 * kind lists its own fields, and kCommonFields apply to all kinds. A Field names a scalar or
 * points at a Record of further fields, and its array flag says the value is a list of those.
 * FieldPathProblem walks a dotted path such as "PanelItems.0.FileName" through these tables.
 * EventProblem walks a parsed JSON event the same way. Both return the first mismatch as a
 * message.
 */
#include "farhost/Events.hpp"

#include <charconv>
#include <span>

namespace farhost {

namespace {

// Declared ahead because Field points at a Record and Record holds Fields.
struct Record;

// A field: a scalar (number, text, boolean or null), a record, or an array
// of either.
struct Field {
  std::string_view name;
  // Every record pointed to is one of the constexpr tables below.
  const Record* record = nullptr;  // null: a scalar
  // With a record this is a list of records; without one it is a list of scalars. In a path, an
  // array field takes one index part.
  bool array = false;
};

struct Record {
  // A view on a constexpr Field array whose size is deduced, so adding an entry needs no count.
  std::span<const Field> fields;
};

// The four ways to build a field: a scalar, a list of scalars, one record, or a list of records.
constexpr Field Scalar(std::string_view name) { return {name, nullptr, false}; }
constexpr Field Scalars(std::string_view name) { return {name, nullptr, true}; }
constexpr Field Of(std::string_view name, const Record& record) { return {name, &record, false}; }
constexpr Field Many(std::string_view name, const Record& record) { return {name, &record, true}; }

// ---- Records -------------------------------------------------------------------------

constexpr Field kPanelItemFields[] = {
    Scalar("FileName"),          Scalar("AlternateFileName"), Scalar("FileAttributes"),
    Scalar("CreationTime"),      Scalar("LastAccessTime"),    Scalar("LastWriteTime"),
    Scalar("FileSize"),          Scalar("PackSize"),          Scalar("Flags"),
    Scalar("NumberOfLinks"),     Scalar("Description"),       Scalar("Owner"),
    Scalars("CustomColumnData"), Scalar("UserData"),          Scalar("CRC32"),
};
// kPanelItem is shared by panel info, find data, file transfers and virtual find data, so a field
// added here becomes valid in all of them.
constexpr Record kPanelItem{kPanelItemFields};

constexpr Field kInfoLineFields[] = {Scalar("Text"), Scalar("Data"), Scalar("Separator")};
constexpr Record kInfoLine{kInfoLineFields};

constexpr Field kPanelModeFields[] = {
    Scalar("ColumnTypes"),    Scalar("ColumnWidths"),      Scalars("ColumnTitles"),
    Scalar("FullScreen"),     Scalar("DetailedStatus"),    Scalar("AlignExtensions"),
    Scalar("CaseConversion"), Scalar("StatusColumnTypes"), Scalar("StatusColumnWidths"),
};
constexpr Record kPanelMode{kPanelModeFields};

constexpr Field kKeyBarFields[] = {Scalars("Titles"), Scalars("CtrlTitles"), Scalars("AltTitles"),
                                   Scalars("ShiftTitles")};
constexpr Record kKeyBar{kKeyBarFields};

constexpr Field kDialogItemFields[] = {
    Scalar("Type"),  Scalar("X1"),       Scalar("Y1"),      Scalar("X2"),    Scalar("Y2"),
    Scalar("Focus"), Scalar("Selected"), Scalar("History"), Scalar("Flags"), Scalar("DefaultButton"),
    Scalar("Data"),
};
constexpr Record kDialogItem{kDialogItemFields};

constexpr Field kMenuItemFields[] = {Scalar("Text"), Scalar("Selected"), Scalar("Checked"), Scalar("Separator")};
constexpr Record kMenuItem{kMenuItemFields};

// PanelRect is a list of scalars, so a path like PanelRect.0 is valid but PanelRect.0.Left is not.
constexpr Field kPanelInfoFields[] = {
    // clang-format off
    Scalar("PanelType"),     Scalar("Plugin"),        Scalars("PanelRect"),        Many("PanelItems", kPanelItem),
    Scalar("ItemsNumber"),   Many("SelectedItems", kPanelItem), Scalar("SelectedItemsNumber"),
    Scalar("CurrentItem"),   Scalar("TopPanelItem"),  Scalar("Visible"),           Scalar("Focus"),
    Scalar("ViewMode"),      Scalar("ColumnTypes"),   Scalar("ColumnWidths"),      Scalar("CurDir"),
    Scalar("ShortNames"),    Scalar("SortMode"),      Scalar("Flags"),
    // clang-format on
};
constexpr Record kPanelInfo{kPanelInfoFields};

// One edit inside an answer, reached through the answer record's edits list.
constexpr Field kEditFields[] = {Scalar("item"), Scalar("typed"), Scalar("Data"), Scalar("Selected")};
constexpr Record kEdit{kEditFields};

// The answer record is reused by Message, Dialog and Menu, each as a single record named "answer".
constexpr Field kAnswerFields[] = {Scalar("line"), Many("edits", kEdit), Scalar("unanswered")};
constexpr Record kAnswer{kAnswerFields};

// ---- Events ----------------------------------------------------------------------------

// Every event starts with these; "absent" marks an export the module lacks.
constexpr Field kCommonFields[] = {Scalar("seq"), Scalar("line"), Scalar("event"), Scalar("in"), Scalar("absent")};

// From here on, the tables hold the events' own fields. Names may repeat across kinds, because
// each kind is looked up in its own table.
constexpr Field kLoadFields[] = {Scalar("module"),   Scalars("exports"),     Scalars("missing"),
                                 Scalar("language"), Scalar("languageFile"), Scalar("messages")};
constexpr Field kLanguageFields[] = {Scalar("language"), Scalar("languageFile"), Scalar("messages")};
constexpr Field kSetStartupInfoFields[] = {Scalar("StructSize"), Scalar("ModuleName"), Scalar("ModuleNumber"),
                                           Scalar("RootKey")};
constexpr Field kGetPluginInfoFields[] = {
    // clang-format off
    Scalar("StructSize"),        Scalar("Flags"),
    Scalars("DiskMenuStrings"),  Scalars("DiskMenuNumbers"),   Scalar("DiskMenuStringsNumber"),
    Scalars("PluginMenuStrings"), Scalar("PluginMenuStringsNumber"),
    Scalars("PluginConfigStrings"), Scalar("PluginConfigStringsNumber"),
    // clang-format on
};
constexpr Field kOpenPluginFields[] = {Scalar("OpenFrom"), Scalar("Item"), Scalar("result")};
constexpr Field kOpenFilePluginFields[] = {Scalar("Name"), Scalar("DataSize"), Scalar("result")};
// Used by ClosePlugin, which carries only the handle besides the common fields.
constexpr Field kHandleFields[] = {Scalar("hPlugin")};
constexpr Field kGetOpenPluginInfoFields[] = {
    Scalar("hPlugin"),
    Scalar("StructSize"),
    Scalar("Flags"),
    Scalar("HostFile"),
    Scalar("CurDir"),
    Scalar("Format"),
    Scalar("PanelTitle"),
    Many("InfoLines", kInfoLine),
    Scalar("InfoLinesNumber"),
    Scalars("DescrFiles"),
    Scalar("DescrFilesNumber"),
    Many("PanelModesArray", kPanelMode),
    Scalar("PanelModesNumber"),
    Scalar("StartPanelMode"),
    Scalar("StartSortMode"),
    Scalar("StartSortOrder"),
    Of("KeyBar", kKeyBar),
};
constexpr Field kSetDirectoryFields[] = {Scalar("hPlugin"), Scalar("Dir"), Scalar("OpMode"), Scalar("result")};
constexpr Field kFindDataFields[] = {Scalar("hPlugin"), Scalar("OpMode"), Scalar("result"), Scalar("ItemsNumber"),
                                     Many("PanelItems", kPanelItem)};
// One table serves two kinds: FreeFindData and FreeVirtualFindData accept exactly the same fields.
constexpr Field kFreeFields[] = {Scalar("hPlugin"), Scalar("ItemsNumber")};
constexpr Field kProcessEventFields[] = {Scalar("hPlugin"), Scalar("Event"), Scalar("Param"), Scalar("result")};
constexpr Field kProcessKeyFields[] = {Scalar("hPlugin"), Scalar("Key"), Scalar("ControlState"), Scalar("KeyName"),
                                       Scalar("result")};
constexpr Field kConfigureFields[] = {Scalar("ItemNumber"), Scalar("result")};
constexpr Field kPutFilesFields[] = {
    Scalar("hPlugin"), Many("PanelItem", kPanelItem), Scalar("ItemsNumber"), Scalar("Move"),
    Scalar("OpMode"),  Scalar("CurrentDirectory"),    Scalar("result")};
constexpr Field kGetFilesFields[] = {
    Scalar("hPlugin"), Many("PanelItem", kPanelItem), Scalar("ItemsNumber"), Scalar("Move"), Scalar("DestPath"),
    Scalar("OpMode"),  Scalar("DestPathAfter"),       Scalar("result")};
constexpr Field kVirtualFields[] = {Scalar("hPlugin"), Scalar("Path"), Scalar("result"), Scalar("ItemsNumber"),
                                    Many("PanelItems", kPanelItem)};
constexpr Field kMakeDirectoryFields[] = {Scalar("hPlugin"), Scalar("Name"), Scalar("OpMode"), Scalar("NameAfter"),
                                          Scalar("result")};
constexpr Field kGetMsgFields[] = {Scalar("PluginNumber"), Scalar("MsgId"), Scalar("result"), Scalar("missing")};
constexpr Field kMessageFields[] = {Scalar("PluginNumber"), Scalar("Flags"),       Scalar("HelpTopic"),
                                    Scalar("Title"),        Scalars("Lines"),      Scalar("Text"),
                                    Scalars("Buttons"),     Scalar("ItemsNumber"), Scalar("ButtonsNumber"),
                                    Of("answer", kAnswer),  Scalar("result")};
constexpr Field kDialogFields[] = {Scalar("PluginNumber"),
                                   Scalar("X1"),
                                   Scalar("Y1"),
                                   Scalar("X2"),
                                   Scalar("Y2"),
                                   Scalar("HelpTopic"),
                                   Many("Items", kDialogItem),
                                   Scalar("ItemsNumber"),
                                   Of("answer", kAnswer),
                                   Scalar("result")};
constexpr Field kMenuFields[] = {
    Scalar("PluginNumber"), Scalar("X"),           Scalar("Y"),         Scalar("MaxHeight"),  Scalar("Flags"),
    Scalar("Title"),        Scalar("Bottom"),      Scalar("HelpTopic"), Scalars("BreakKeys"), Many("Items", kMenuItem),
    Scalar("ItemsNumber"),  Of("answer", kAnswer), Scalar("result")};
constexpr Field kControlFields[] = {
    Scalar("hPlugin"), Scalar("Command"), Scalar("CommandName"), Of("PanelInfo", kPanelInfo),
    Scalar("Param"),   Scalar("Panel"),   Scalar("note"),        Scalar("result")};
constexpr Field kSaveScreenFields[] = {Scalar("X1"), Scalar("Y1"), Scalar("X2"), Scalar("Y2"), Scalar("result")};
constexpr Field kRestoreScreenFields[] = {Scalar("hScreen")};
constexpr Field kViewerFields[] = {Scalar("FileName"), Scalar("Title"), Scalar("X1"),     Scalar("Y1"),    Scalar("X2"),
                                   Scalar("Y2"),       Scalar("Flags"), Scalar("exists"), Scalar("result")};
constexpr Field kEditorFields[] = {Scalar("FileName"),  Scalar("Title"),  Scalar("X1"),    Scalar("Y1"),
                                   Scalar("X2"),        Scalar("Y2"),     Scalar("Flags"), Scalar("StartLine"),
                                   Scalar("StartChar"), Scalar("exists"), Scalar("result")};
constexpr Field kCmpNameFields[] = {Scalar("Pattern"), Scalar("String"), Scalar("SkipPath"), Scalar("result")};
constexpr Field kGetDirListFields[] = {Scalar("Dir"), Scalar("result"), Scalar("note")};
constexpr Field kGetPluginDirListFields[] = {Scalar("PluginNumber"), Scalar("hPlugin"), Scalar("Dir"), Scalar("result"),
                                             Scalar("note")};
constexpr Field kFreeDirListFields[] = {Scalar("PanelItem")};
constexpr Field kProblemFields[] = {Scalar("text")};

struct EventKind {
  std::string_view name;
  std::span<const Field> fields;
};

// The order here is what KnownEvents returns. unload and kill have an empty list of their own, so
// only the common fields are valid on them.
constexpr EventKind kEvents[] = {
    {"load", kLoadFields},
    {"language", kLanguageFields},
    {"SetStartupInfo", kSetStartupInfoFields},
    {"GetPluginInfo", kGetPluginInfoFields},
    {"OpenPlugin", kOpenPluginFields},
    {"OpenFilePlugin", kOpenFilePluginFields},
    {"ClosePlugin", kHandleFields},
    {"GetOpenPluginInfo", kGetOpenPluginInfoFields},
    {"SetDirectory", kSetDirectoryFields},
    {"GetFindData", kFindDataFields},
    {"FreeFindData", kFreeFields},
    {"ProcessEvent", kProcessEventFields},
    {"ProcessKey", kProcessKeyFields},
    {"Configure", kConfigureFields},
    {"PutFiles", kPutFilesFields},
    {"GetFiles", kGetFilesFields},
    {"GetVirtualFindData", kVirtualFields},
    {"FreeVirtualFindData", kFreeFields},
    {"MakeDirectory", kMakeDirectoryFields},
    {"GetMsg", kGetMsgFields},
    {"Message", kMessageFields},
    {"Dialog", kDialogFields},
    {"Menu", kMenuFields},
    {"Control", kControlFields},
    {"SaveScreen", kSaveScreenFields},
    {"RestoreScreen", kRestoreScreenFields},
    {"Viewer", kViewerFields},
    {"Editor", kEditorFields},
    {"CmpName", kCmpNameFields},
    {"GetDirList", kGetDirListFields},
    {"GetPluginDirList", kGetPluginDirListFields},
    {"FreeDirList", kFreeDirListFields},
    {"problem", kProblemFields},
    {"unload", {}},
    {"kill", {}},
};

// A linear scan by exact, case-sensitive name that gives nullptr for an unknown kind. With
// duplicate names, the earlier entry would win.
const EventKind* FindEvent(std::string_view name) {
  for (const auto& kind : kEvents)
    if (kind.name == name) return &kind;
  return nullptr;
}

// The same scan over a field list; an empty span gives nullptr.
const Field* FindField(std::span<const Field> fields, std::string_view name) {
  for (const auto& field : fields)
    if (field.name == name) return &field;
  return nullptr;
}

// The event's own fields, then the common ones.
const Field* FindEventField(const EventKind& kind, std::string_view name) {
  // The event's own list is searched first, so a name present in both lists resolves to the
  // event's entry.
  if (const Field* field = FindField(kind.fields, name)) return field;
  return FindField(kCommonFields, name);
}

// A path part is an index when it is a whole base-10 integer. std::from_chars with a signed type
// takes a leading '-', so "-1" passes, while "", "+1", "1a" and a value beyond long long's range
// fail. Only the form is checked, not any bound.
bool IsIndex(std::string_view part) {
  long long index = 0;
  auto r = std::from_chars(part.data(), part.data() + part.size(), index);
  return !part.empty() && r.ec == std::errc() && r.ptr == part.data() + part.size();
}

// Joins the names with ", " for error messages, e.g. "Text, Data, Separator"; an empty list gives
// an empty string.
std::string Names(std::span<const Field> fields) {
  std::string text;
  for (const auto& field : fields) text += (text.empty() ? "" : ", ") + std::string(field.name);
  return text;
}

// Checks the rest of a path below a field; `what` names the field so far.
std::optional<std::string> RestProblem(const Field& field, std::string_view rest, std::string what) {
  // State carried between parts: whether the next part must be an index, and which record the
  // following name is looked up in.
  bool inArray = field.array;
  const Record* record = field.record;
  while (!rest.empty()) {
    // Splits off one dot-separated part at a time; last is true when no dot remains.
    std::size_t dot = rest.find('.');
    std::string_view part = rest.substr(0, dot);
    bool last = dot == std::string_view::npos;
    rest = last ? std::string_view() : rest.substr(dot + 1);
    // '#' ends the path at any depth, on an array, a record or a scalar alike, and is rejected
    // anywhere but last.
    if (part == "#") {
      if (!last) return what + ": '#' must come last";
      return std::nullopt;
    }
    // An array consumes exactly one index part; the element then has the field's record, or none
    // for a list of scalars. Example: GetFindData's "PanelItems.0.FileName" passes, while
    // "PanelItems.FileName" fails here because FileName is no index.
    if (inArray) {
      if (!IsIndex(part)) return what + " is an array: '" + std::string(part) + "' is no index (0, 1, ..., -1, #)";
      inArray = false;
      what += "." + std::string(part);
      continue;
    }
    // A scalar, or an element of a list of scalars, has no members, so any further name fails,
    // e.g. "Lines.0.x" on Message.
    if (!record) return what + " has no members ('" + std::string(part) + "')";
    const Field* member = FindField(record->fields, part);
    if (!member) return what + " has no field '" + std::string(part) + "' (it has " + Names(record->fields) + ")";
    what += "." + std::string(part);
    // Step into the member: its own array flag and record govern the next part.
    inArray = member->array;
    record = member->record;
  }
  // A path that stops at an array or a record without naming an element or member is still valid.
  return std::nullopt;
}

}  // namespace

bool IsKnownEvent(std::string_view event) { return FindEvent(event) != nullptr; }

// Copies the names in kEvents order, so a kind appears here as soon as it is added to that table.
std::vector<std::string> KnownEvents() {
  std::vector<std::string> names;
  for (const auto& kind : kEvents) names.emplace_back(kind.name);
  return names;
}

std::optional<std::string> FieldPathProblem(std::string_view event, std::string_view path) {
  std::size_t dot = path.find('.');
  std::string_view first = path.substr(0, dot);
  std::string_view rest = dot == std::string_view::npos ? std::string_view() : path.substr(dot + 1);
  // With "*", only the first part is checked, against the common fields and then each kind's own
  // list; the rest of the path is not looked at.
  if (event == "*") {
    if (FindField(kCommonFields, first)) return std::nullopt;
    for (const auto& kind : kEvents)
      if (FindField(kind.fields, first)) return std::nullopt;
    return "no event has a field '" + std::string(first) + "'";
  }
  const EventKind* kind = FindEvent(event);
  if (!kind) return "unknown event '" + std::string(event) + "'";
  const Field* field = FindEventField(*kind, first);
  // The message lists the kind's own fields before the common ones, leaving out the separator when
  // the kind has none of its own.
  if (!field) {
    std::string own = Names(kind->fields);
    return std::string(event) + " has no field '" + std::string(first) + "' (it has " +
           (own.empty() ? "" : own + ", ") + Names(kCommonFields) + ")";
  }
  // The first part becomes the name used in messages. rest may be empty, in which case RestProblem
  // accepts the field alone.
  return RestProblem(*field, rest, std::string(first));
}

std::optional<std::string> EventProblem(const json::Value& event) {
  const json::Value* name = event.Find("event");
  // Without a string "event" member the kind cannot be chosen, so nothing else is checked.
  if (!name || !name->IsString()) return "an event without a name";
  const EventKind* kind = FindEvent(name->AsString());
  if (!kind) return "unknown event '" + name->AsString() + "'";
  // Checks every member of a value against a field, records recursively.
  auto check = [](auto& self, const Field& field, const json::Value& value, const std::string& where,
                  bool element) -> std::optional<std::string> {
    // null is accepted for any field, whether scalar, array or record, before any shape test.
    if (value.IsNull()) return std::nullopt;
    // element is true for the items of an array, so their own array flag is skipped and each item
    // is checked as a scalar or a record. Example: Message's Lines ["a", "b"] passes, while ["a",
    // ["b"]] fails with "Message.Lines.1 should be a single value".
    if (field.array && !element) {
      if (!value.IsArray()) return where + " should be an array";
      for (std::size_t i = 0; i < value.AsArray().size(); ++i)
        if (auto problem = self(self, field, value.AsArray()[i], where + "." + std::to_string(i), true)) return problem;
      return std::nullopt;
    }
    // Numbers, strings and booleans are all accepted for a scalar; no type is checked beyond not
    // being a container.
    if (!field.record) {
      if (value.IsArray() || value.IsObject()) return where + " should be a single value";
      return std::nullopt;
    }
    if (!value.IsObject()) return where + " should be a record";
    // Each member present must be listed in the record; listed fields that are absent are not
    // required.
    for (const auto& [key, member] : value.AsObject().Members()) {
      const Field* inner = FindField(field.record->fields, key);
      if (!inner) return where + " has a field '" + key + "' that the list lacks";
      if (auto problem = self(self, *inner, member, where + "." + key, false)) return problem;
    }
    return std::nullopt;
  };
  // Top-level members go through FindEventField, so the common fields, "event" itself included,
  // are accepted on every kind.
  for (const auto& [key, member] : event.AsObject().Members()) {
    const Field* field = FindEventField(*kind, key);
    if (!field) return name->AsString() + " has a field '" + key + "' that the list lacks";
    if (auto problem = check(check, *field, member, name->AsString() + "." + key, false)) return problem;
  }
  return std::nullopt;
}

}  // namespace farhost
