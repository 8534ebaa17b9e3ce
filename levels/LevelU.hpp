// A level is one kind of panel content; the plug-in instance forwards the
// host's panel calls to its current level. Also the rules of the item
// arrays that levels hand to the host.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "host/FARIntf.hpp"

class Tape;

class TLevel {
 public:
  virtual ~TLevel() = default;

  virtual void GetOpenPluginInfo(OpenPluginInfo& info) = 0;
  virtual bool SetDirectory(const std::string& dir, int opMode);
  virtual bool GetFindData(PluginPanelItem** pPanelItem, int* pItemsNumber, int opMode) = 0;
  virtual void FreeFindData(PluginPanelItem* panelItem, int itemsNumber);
  // Shift+F3 opens the command tool's log files; F1 the level's help topic
  // where the host can be asked for one.
  virtual bool ProcessKey(int key, unsigned controlState);
  // The help file's topic of this kind of panel.
  virtual const char* HelpTopic() const;
  virtual bool PutFiles(PluginPanelItem* panelItem, int itemsNumber, int move, int opMode);
  virtual bool GetFiles(PluginPanelItem* panelItem, int itemsNumber, int move, const std::string& destPath, int opMode);
  // Adds this level's items at the end of the array it is given.
  virtual bool GetVirtualFindData(PluginPanelItem** pPanelItem, int* pItemsNumber, const std::string& path);
  virtual void FreeVirtualFindData(PluginPanelItem* panelItem, int itemsNumber);
  // 1 made, 0 failed, -1 cancelled. The level may change the name, which
  // then goes back into the host's buffer.
  virtual int MakeDirectory(std::string& name, int opMode);
  // Whether the panel may close now; a level with pending work may refuse.
  virtual bool CloseQuery();
  // The instance is about to show this level again after another one
  // (opMode: the host's, of the call that shows it); a failure keeps the
  // other one shown.
  virtual void Enter(int opMode);
  // The instance shows another level from now on.
  virtual void Leave();
  // Whether the level holds work that is queued and not yet handed on.
  virtual bool HoldsQueuedWork() const;
};

// The top level of an instance opened from a menu: it lists the tapes and
// keeps, per tape, the level created on the first entry into it.
class TTopLevel : public TLevel {
 public:
  // The slot of a listed tape (names compared ignoring case); nullptr when
  // no such tape is listed.
  virtual std::unique_ptr<TLevel>* FindTape(const std::string& tapeName) = 0;
  // Makes the level of a listed tape that has none (at its root, not
  // shown); false when the instance is to make it.
  virtual bool MakeTapeLevel(const std::string&, int) { return false; }
  // Asks for a search through the tapes (its text filled in) and shows the
  // hits.
  virtual void FindInTapes(const std::string&) {}
  // A listed tape as data, made when needed; nullptr when no such tape is
  // listed or its catalogue cannot be read (said).
  virtual Tape* TapeOf(const std::string&) { return nullptr; }
  // The listed tapes that hold queued work, by name.
  virtual std::vector<std::string> TapesWithWork() { return {}; }
  // Places the request of a listed tape's work as its panel's F2 does;
  // false when none was placed.
  virtual bool PlaceRequestOf(const std::string&) { return false; }
  // A hit (its number) opened its tape at the folder path: ".." there goes
  // back to the hits.
  virtual void HitOpened(const std::string&, std::size_t) {}
  // Shows the hits again when the folder path was opened from them.
  virtual bool BackToHits(const std::string&) { return false; }
  // True when the user left the list's folder unset when asked: the panel
  // is not opened, the host's stays as it was.
  virtual bool Declined() const { return false; }
};

// ---- Panel item arrays --------------------------------------------------------
// One zero-filled block of records and a count; each record's Description is
// null or its own copy. Blocks and descriptions handed to the host come from
// these functions and go back through FreePanelItems.

PluginPanelItem* AllocPanelItems(int count);
char* NewPanelText(const std::string& text);
void CopyPanelItem(const PluginPanelItem& source, PluginPanelItem& dest);
void FreePanelItems(PluginPanelItem* panelItem, int itemsNumber);

// Opens a file in the host's viewer; with onlyIfExists, only an existing
// file (not a folder) is opened.
void ViewLog(const std::string& fileName, bool onlyIfExists);

// Opens the command tool's logs in the folder (AVCOMSTR.LOG, then
// Arvid.RPT), those that exist; says so when there is neither.
void ViewLogs(const std::string& folder);
