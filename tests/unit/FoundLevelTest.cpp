// The panel of a search's hits: each item shows its tape and folder before
// its description, as the host writes paths.
#include <cstring>
#include <string>
#include <vector>

#include "common/ScreenPath.hpp"
#include "levels/panels/FoundLevel.hpp"
#include "levels/panels/RootLevelU.hpp"
#include "tests/unit/TapeFixture.hpp"

namespace {

CatalogueEntry Named(const char (&nameField)[12]) {
  CatalogueEntry entry{};
  std::memcpy(entry.nameField, nameField, 11);
  entry.attributes = 0x20;
  return entry;
}

class FoundLevelTest : public TapeTest {
 protected:
  void SetUp() override {
    TapeTest::SetUp();
    plugin = std::make_unique<TPlugin>(nullptr);
    hits.tapes = {"TAPE1"};
    const std::uint32_t root = hits.AddFolder("");
    const std::uint32_t docs = hits.AddFolder("DOCS");
    const std::uint32_t sub = hits.AddFolder("DOCS\\SUB");
    hits.Add(0, root, Named("TOP     TXT"), "");
    hits.Add(0, docs, Named("README  TXT"), "Read me");
    hits.Add(0, sub, Named("A       TXT"), "C:\\OLD\\A.TXT once");
  }
  void TearDown() override {
    ShowPathsWithSlashes(false);
    TapeTest::TearDown();
  }

  // The descriptions of the panel's items, in the hits' order.
  std::vector<std::string> Descriptions() {
    TFoundLevel level(*plugin, dynamic_cast<TRootLevel&>(*plugin->RootLevel), "txt", hits);
    PluginPanelItem* items = nullptr;
    int count = 0;
    EXPECT_TRUE(level.GetFindData(&items, &count, 0));
    std::vector<std::string> shown;
    for (int i = 0; i < count; ++i) shown.emplace_back(items[i].Description != nullptr ? items[i].Description : "");
    FreePanelItems(items, count);
    return shown;
  }

  SearchHits hits;
};

}  // namespace

// A host that writes paths with '/' (far2l) sees the hit's place so; the
// description is no path and keeps what it holds.
TEST_F(FoundLevelTest, ItemsShowTheirPlaceAsTheHostWritesPaths) {
  const struct {
    bool slashes;
    std::vector<std::string> shown;
  } cases[] = {
      {false, {"TAPE1:\\", "TAPE1:\\DOCS  Read me", "TAPE1:\\DOCS\\SUB  C:\\OLD\\A.TXT once"}},
      {true, {"TAPE1:/", "TAPE1:/DOCS  Read me", "TAPE1:/DOCS/SUB  C:\\OLD\\A.TXT once"}},
  };
  for (const auto& c : cases) {
    ShowPathsWithSlashes(c.slashes);
    EXPECT_EQ(Descriptions(), c.shown) << "slashes " << c.slashes;
  }
}
