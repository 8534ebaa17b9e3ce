// The library of a folder of catalogues: what it lists, what it leaves out
// and why, and the one path of a tape's catalogue.
#include "library/Library.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "tests/support/OemCodePage.hpp"
#include "tests/unit/TempFolder.hpp"

namespace {

std::vector<std::string> Names(const LibraryListing& listing) {
  std::vector<std::string> names;
  for (const ListedTape& tape : listing.tapes) names.push_back(tape.name);
  return names;
}

}  // namespace

TEST(Library, MakesTheCataloguePathAndListsTapesByName) {
  TempFolder folder;
  const Library library(folder.Path() + "\\");
  EXPECT_EQ(library.CataloguePath("TAPE1"), folder.Path() + "\\TAPE1.TDR");
  folder.Write("TAPE2.TDR");
  folder.Write("TAPE1.TDR");
  folder.Write("NOTES.TXT");
  std::vector<std::string> wanted = {"TAPE1", "TAPE2"};
#ifndef _WIN32
  // Lower case and mixed case, Cyrillic too ("лента", "Фото" in CP866):
  // entering the tape reaches them, so they are listed.
  folder.Write("\xAB\xA5\xAD\xE2\xA0.tdr");
  folder.Write("\x94\xAE\xE2\xAE.Tdr");
  wanted.push_back("\x8B\x85\x8D\x92\x80");
  wanted.push_back("\x94\x8E\x92\x8E");
#endif
  const LibraryListing listing = library.ReadTapes();
  EXPECT_EQ(Names(listing), wanted);
  EXPECT_TRUE(listing.unlisted.empty());
}

#ifndef _WIN32
// Under another OEM page a name's accented letters are upper-cased with
// that page's capitals, so the tape's path reaches its catalogue.
TEST(Library, ListsAccentedNamesUnderAnotherPage) {
  const OemCodePage page(850);
  ASSERT_TRUE(page.Taken());
  TempFolder folder;
  folder.Write("CAF\x90.TDR");    // CAFÉ
  folder.Write("\x82t\x82.tdr");  // été
  const LibraryListing listing = Library(folder.Path()).ReadTapes();
  EXPECT_EQ(Names(listing), (std::vector<std::string>{"CAF\x90", "\x90T\x90"}));
  EXPECT_TRUE(listing.unlisted.empty());
}

// A catalogue no tape name reaches is named with why, never left out
// without a word: a name the code page cannot hold, one that equals
// another ignoring case.
TEST(Library, NamesTheCataloguesItCannotList) {
  TempFolder folder;
  folder.Write("TAPE1.TDR");
  // Written by their native names: a product path would reach TAPE1.TDR.
  std::string native = folder.Path();
  std::replace(native.begin(), native.end(), '\\', '/');
  const std::vector<std::string> files = {native + "/tape1.tdr",
                                          native + "/\xE6\x97\xA5\xE6\x9C\xAC.TDR"};  // Japanese, not in CP866
  for (const std::string& name : files) {
    std::FILE* file = std::fopen(name.c_str(), "w");
    ASSERT_NE(file, nullptr);
    std::fclose(file);
  }
  const LibraryListing listing = Library(folder.Path()).ReadTapes();
  for (const std::string& name : files) std::remove(name.c_str());
  ASSERT_EQ(listing.unlisted.size(), 2u) << (listing.unlisted.empty()
                                                 ? ""
                                                 : listing.unlisted[0].name + listing.unlisted[0].why);
  std::vector<std::string> unlisted;
  for (const UnlistedCatalogue& u : listing.unlisted) unlisted.push_back(u.name + ": " + u.why);
  std::sort(unlisted.begin(), unlisted.end());
  EXPECT_EQ(unlisted[0], "??.TDR: its name has letters the code page in use cannot hold");
  EXPECT_NE(unlisted[1].find("letter case"), std::string::npos) << unlisted[1];
}
#endif
