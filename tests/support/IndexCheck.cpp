/*
 * Steps a TTapeLevel through paths and checks each result against refwalk's walk over the same
 * catalogue bytes. After each step it compares the navigation fields, then the panel listing. It
 * stops at the first mismatch with a text naming the path and the two values.
 */
#include "tests/support/IndexCheck.hpp"

#include <optional>

#include "config/ConfigU.hpp"
#include "levels/LevelU.hpp"
#include "levels/panels/TapeLevelU.hpp"
#include "tests/support/ReferenceWalk.hpp"

refwalk::Position PositionOf(const TTapeLevel& level) {
  const std::optional<CatalogueDirectory> place = level.Place();
  // With no place, first file is -1, the marker the walk also uses inside a pending folder, so
  // both sides compare equal.
  if (!place) return {level.CurrentDir(), 0, -1, 0};
  return {level.CurrentDir(), place->index, static_cast<std::int32_t>(place->firstFile), place->fileCount};
}

namespace {

std::string Text(const refwalk::Position& at) {
  return "{\"" + at.currentDir + "\" index=" + std::to_string(at.dirIndex) +
         " first=" + std::to_string(at.dirFirstFile) + " count=" + std::to_string(at.dirFileCount) + "}";
}

}  // namespace

std::string CompareWithReference(TTapeLevel& level, const std::vector<std::string>& paths, int opMode) {
  // The walk lists with the same CD flag, configured CD drive and opMode as the level.
  const refwalk::ListingOptions options{level.IsCD(), Settings.CDDrive, opMode};
  const std::string& bytes = level.LoadedCatalogue().Bytes();
  std::optional<refwalk::Position> listedAt;
  for (const std::string& path : paths) {
    const refwalk::Position before = PositionOf(level);
    const std::optional<refwalk::Position> expected = refwalk::SetDirectory(bytes, path);
    const bool entered = level.SetDirectory(path, 0);
    const std::string where = "path \"" + path + "\": ";
    if (entered != expected.has_value()) {
      return where + (entered ? "entered, the walk finds nothing" : "refused, the walk finds it");
    }
    const refwalk::Position now = PositionOf(level);
    // A refused path must leave the level exactly where it was before the call.
    const refwalk::Position wanted = expected ? *expected : before;
    if (!(now == wanted)) return where + "fields " + Text(now) + ", the walk's " + Text(wanted);

    // A listing depends only on where the level is.
    if (listedAt == now) continue;
    listedAt = now;
    PluginPanelItem* items = nullptr;
    int count = 0;
    level.GetFindData(&items, &count, opMode);
    const std::vector<refwalk::ReferenceItem> listed = refwalk::ItemsOf(items, count);
    // ItemsOf has already turned the items into ReferenceItem values, so freeing the panel items
    // here leaves listed intact.
    FreePanelItems(items, count);
    const std::vector<refwalk::ReferenceItem> walked = refwalk::Listing(bytes, now, options);
    // Sizes are compared first so the item loop can index both vectors.
    if (listed.size() != walked.size()) {
      return where + std::to_string(listed.size()) + " items listed, the walk's " + std::to_string(walked.size());
    }
    for (std::size_t i = 0; i < listed.size(); ++i) {
      if (!(listed[i] == walked[i])) {
        return where + "item " + std::to_string(i) + " " + refwalk::Describe(listed[i]) + ", the walk's " +
               refwalk::Describe(walked[i]);
      }
    }
  }
  // An empty text means every path agreed.
  return {};
}
