/*
 * Checks, before work is queued, whether a request could carry it, and answers with the first
 * refusal or nothing. Gets and puts share one path: the local folder, then the tape folder, then
 * the name of each item the call takes. AcceptInRequest composes the work as a request to catch
 * long lines and oversize files. AcceptKeptWork runs these checks on each entry of left-behind
 * work and then checks the accepted part as a whole against the queue.
 */
#include "library/work/WorkAcceptance.hpp"

#include "library/work/PendingWork.hpp"
#include "library/work/RequestArguments.hpp"
#include "host/HostText.hpp"

namespace {

using Reason = Refusal::Reason;

// A local folder of a request as stored and as the tool's machine will see
// it; refused as the rules leave it.
std::optional<Refusal> AcceptLocalFolder(const std::string& local, const DriveRules& rules) {
  // A folder the tool cannot take is refused as stored. A folder it can take is translated, and
  // the translated form must still be one the tool takes, else that form is the value refused.
  std::string seen = local;
  if (IsToolLocalDirectory(local)) {
    seen = Translate(local, rules).result;
    if (IsToolLocalDirectory(seen)) return std::nullopt;
  }
  return Refusal{Reason::LocalFolder, seen};
}

std::optional<Refusal> AcceptTapeFolder(const std::string& tapeDir) {
  if (IsToolTapeDirectory(tapeDir)) return std::nullopt;
  return Refusal{Reason::TapeFolder, tapeDir};
}

std::optional<Refusal> AcceptName(const std::string& name) {
  if (IsToolName(name)) return std::nullopt;
  return Refusal{Reason::Name, name};
}

// Gets take the catalogue's items, puts every other one.
bool Takes(const PluginPanelItem& item, bool catalogueItems) { return FromCatalogue(item) == catalogueItems; }

// The folders first, then every item the call takes.
std::optional<Refusal> AcceptCall(std::span<const PluginPanelItem> items, bool catalogueItems,
                                  const std::string& localFolder, const std::string& tapeFolder,
                                  const DriveRules& rules) {
  // A call that takes none of its items checks nothing, not even its folders: for example, a put
  // of only catalogue items.
  bool takesAny = false;
  for (const PluginPanelItem& item : items) takesAny = takesAny || Takes(item, catalogueItems);
  if (!takesAny) return std::nullopt;
  if (auto refusal = AcceptLocalFolder(localFolder, rules)) return refusal;
  if (auto refusal = AcceptTapeFolder(tapeFolder)) return refusal;
  // Items are checked in span order, so the first bad name is the one refused.
  for (const PluginPanelItem& item : items) {
    if (!Takes(item, catalogueItems)) continue;
    if (auto refusal = AcceptName(RequestNameOf(item))) return refusal;
  }
  return std::nullopt;
}

}  // namespace

std::optional<Refusal> AcceptChangesTo(bool isCD) {
  if (isCD) return Refusal{Reason::OnCD, std::string()};
  return std::nullopt;
}

std::optional<Refusal> AcceptGet(std::span<const PluginPanelItem> items, const std::string& destination,
                                 const std::string& tapeDir, const DriveRules& rules) {
  return AcceptCall(items, true, destination, tapeDir, rules);
}

std::optional<Refusal> AcceptPut(std::span<const PluginPanelItem> items, const std::string& sourceDir,
                                 const std::string& tapeDir, const DriveRules& rules) {
  return AcceptCall(items, false, sourceDir, tapeDir, rules);
}

std::optional<Refusal> AcceptFolderIn(const std::string& parent, bool isCD) {
  if (auto refusal = AcceptChangesTo(isCD)) return refusal;
  return AcceptTapeFolder(parent);
}

std::optional<Refusal> AcceptFolderName(const std::string& name) { return AcceptName(name); }

std::optional<Refusal> AcceptInRequest(const PendingWork& queued, const PendingWork& added,
                                       const RequestFormats& formats, const DriveRules& rules, bool dismount) {
  // The added work is composed alone and without the dismount line, so that line is counted once,
  // in the queued request's size.
  const ComposedRequest adding = ComposeRequest(added, formats, rules, false);
  if (adding.fault) {
    // Both a folder without a rule and a forbidden character are reported as a local-folder
    // refusal.
    switch (adding.fault->rule) {
      case RequestRule::Translated:
      case RequestRule::LineCharacters:
        return Refusal{Reason::LocalFolder, adding.fault->value};
      case RequestRule::LineLength:
        return Refusal{Reason::LineLength, adding.fault->value};
      case RequestRule::FileSize:
        return Refusal{Reason::FileSize, std::string()};
    }
  }
  // Only a FileSize fault of the queued work matters here. Any other fault it has is ignored, and
  // its bytes still count. With a limit of 1000, queued bytes of 900 and added bytes of 200 give
  // 1100, which is refused.
  const ComposedRequest now = ComposeRequest(queued, formats, rules, dismount);
  const bool fullAlready = now.fault && now.fault->rule == RequestRule::FileSize;
  if (fullAlready || now.bytes.size() + adding.bytes.size() > kRequestFileLimit) {
    return Refusal{Reason::FileSize, std::string()};
  }
  return std::nullopt;
}

KeptWork AcceptKeptWork(const PendingWork& queued, const PendingWork& kept, bool isCD, const RequestFormats& formats,
                        const DriveRules& rules, bool dismount) {
  KeptWork result;
  PendingWork& taken = result.accepted;
  // Each entry alone, so that one bad entry costs only itself.
  const auto take = [&](std::optional<Refusal> refusal, bool repeated, const auto& add) {
    // A refusal is reported even for an entry that is also a repeat. Only an entry that passes is
    // counted as repeated.
    if (refusal) {
      result.refused.push_back(std::move(*refusal));
    } else if (repeated) {
      ++result.repeated;
    } else {
      add(taken);
    }
  };
  for (const PendingGet& get : kept.Gets()) {
    const PluginPanelItem item = get.item;
    // A kept get must be a catalogue item. Any other item is refused by its file name.
    take(FromCatalogue(item) ? AcceptGet({&item, 1}, get.destination, get.tapeDir, rules)
                             : Refusal{Refusal::Reason::Name, FieldText(item.FindData.cFileName)},
         queued.HasGet(item, get.tapeDir, get.destination) || taken.HasGet(item, get.tapeDir, get.destination),
         [&](PendingWork& work) { work.AddGet(item, get.tapeDir, get.destination); });
  }
  for (const PendingPut& put : kept.Puts()) {
    const PluginPanelItem item = put.item;
    // A CD check comes first, so a put on a CD is refused as OnCD before its folders or name are
    // looked at.
    std::optional<Refusal> refusal = AcceptChangesTo(isCD);
    if (!refusal) {
      refusal = !FromCatalogue(item) ? AcceptPut({&item, 1}, put.sourceDir, put.tapeDir, rules)
                                     : Refusal{Refusal::Reason::Name, FieldText(item.FindData.cFileName)};
    }
    // Repeats are looked for in both the queue and what this loop has taken, so a duplicate within
    // the journal joins once.
    take(std::move(refusal),
         queued.HasPut(item, put.sourceDir, put.tapeDir) || taken.HasPut(item, put.sourceDir, put.tapeDir),
         [&](PendingWork& work) { work.AddPut(item, put.sourceDir, put.tapeDir); });
  }
  for (const PendingFolder& folder : kept.Folders()) {
    std::optional<Refusal> refusal = AcceptFolderIn(folder.parent, isCD);
    if (!refusal) refusal = AcceptFolderName(folder.name);
    take(std::move(refusal),
         queued.HasFolder(folder.name, folder.parent) || taken.HasFolder(folder.name, folder.parent),
         [&](PendingWork& work) { work.AddFolder(folder.name, folder.parent); });
  }
  // The whole must then fit in one request with what is queued, or none of
  // it joins (its journal waits).
  if (auto tooMuch = AcceptInRequest(queued, taken, formats, rules, dismount)) {
    // The refusals of single entries and the repeated count stay. Only the accepted work is
    // emptied.
    result.refused.push_back(std::move(*tooMuch));
    taken.Clear();
  }
  return result;
}
