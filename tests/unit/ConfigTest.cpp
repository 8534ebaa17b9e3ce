/*
 * Checks how settings are loaded from a registry section, written back, and edited through the
 * configuration dialogs. Tests plant raw values with the fixture's Store helpers, call
 * LoadSettings, and then inspect the global Settings. In the other direction, they call
 * WriteSetting or a Configure function and read back what was stored with Stored. Dialog tests
 * queue answers in host.dialogAnswers, and each recorded host.dialogs entry holds the items as the
 * dialog first showed them. On POSIX, one test points the settings layer at other files and
 * restores the default file and its content afterwards.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <stdexcept>

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "config/ConfigU.hpp"
#include "host/FARLang.hpp"
#include "host/Failure.hpp"
#include "platform/System.hpp"
#include "tests/unit/FakeHost.hpp"
#include "tests/unit/TempFolder.hpp"

namespace {

// Gives direct registry access at the host's section path, so a test can seed values before
// loading and see exactly what was written.
class SettingsTest : public ::testing::Test {
 protected:
  FakeHost host;

  // Creates the section key when needed and stores the bytes with the given type; a failed ASSERT
  // here ends only this helper, not the calling test.
  void Store(const char* name, DWORD type, std::string_view data) {
    std::optional<sys::RegistryKey> key = sys::RegistryKey::Create(host.SectionPath());
    ASSERT_TRUE(key);
    ASSERT_TRUE(key->SetValue(name, type, data));
  }
  // The size of text plus one keeps the terminating zero in the stored data, so "0x0" is stored as
  // four bytes, as a registry string normally is.
  void StoreText(const char* name, const std::string& text) {
    Store(name, sys::kRegString, std::string_view(text.c_str(), text.size() + 1));
  }
  // Returns nullopt when the section or the value is absent, which tests use to prove that a
  // setting was never written; c_str() cuts the data at its first zero.
  std::optional<std::string> Stored(const char* name) {
    std::optional<sys::RegistryKey> key = sys::RegistryKey::Open(host.SectionPath());
    if (!key) return std::nullopt;
    std::optional<sys::RegValue> value = key->QueryValue(name);
    if (!value) return std::nullopt;
    EXPECT_EQ(value->type, sys::kRegString) << name;
    return std::string(value->data.c_str());
  }
};

}  // namespace

TEST_F(SettingsTest, WithoutTheKeyEverySettingTakesItsDefault) {
  // Resetting first makes every checked value come from LoadSettings rather than from an earlier
  // test.
  Settings = TSettings{};
  LoadSettings();
  EXPECT_TRUE(Settings.AddToDisksMenu);
  EXPECT_EQ(Settings.DisksMenuDigit, '4');
  EXPECT_EQ(Settings.TapesDirectory, "C:\\Arvid\\TDR");
  EXPECT_EQ(Settings.CDDrive, "E:\\");
  EXPECT_TRUE(Settings.SituatedLocally);
  EXPECT_EQ(Settings.AVComStr, "C:\\Arvid\\ARVID20.EXE -Y_AVCOMST.EXE");
  EXPECT_EQ(Settings.RequestFolder, kDefaultRequestFolder);
  EXPECT_EQ(Settings.DriveLettersSubstitution[0], "M:");
  EXPECT_EQ(Settings.DriveLettersSubstitution[1], "R:");
  for (int i = 2; i < kSubstitutionCount; ++i) EXPECT_EQ(Settings.DriveLettersSubstitution[i], "");
  EXPECT_FALSE(Settings.AddDismount);
  // Loading creates the plug-in key, not its section.
  EXPECT_TRUE(sys::RegistryKey::Open("\\" + host.RootKey()));
  // Loading only reads: the section appears only on the first write.
  EXPECT_FALSE(sys::RegistryKey::Open(host.SectionPath()));
}

TEST_F(SettingsTest, BooleansReadAsNumbers) {
  struct Case {
    const char* text;
    std::optional<bool> value;
  };
  // Decimal, 0x and $ hexadecimal forms are accepted, and any nonzero value is true: "$A" is ten,
  // so true. An empty text, a bare prefix, a leading blank, trailing letters and an eleven-digit
  // number give no value.
  const Case cases[] = {{"1", true},           {"0", false},          {"7", true},
                        {"0x0", false},        {"0X1f", true},        {"$0", false},
                        {"$A", true},          {"-1", true},          {"", std::nullopt},
                        {"yes", std::nullopt}, {"0x", std::nullopt},  {"$", std::nullopt},
                        {" 1", std::nullopt},  {"12a", std::nullopt}, {"99999999999", std::nullopt}};
  for (const Case& c : cases) EXPECT_EQ(ParseBooleanSetting(c.text), c.value) << '"' << c.text << '"';

  // A text that yields no value leaves the default, so "word" keeps SituatedLocally true.
  StoreText("AddToDisksMenu", "0x0");
  StoreText("SituatedLocally", "word");
  StoreText("AddDismount", "7");
  LoadSettings();
  EXPECT_FALSE(Settings.AddToDisksMenu);
  EXPECT_TRUE(Settings.SituatedLocally);  // not a number: the default
  EXPECT_TRUE(Settings.AddDismount);
}

TEST_F(SettingsTest, TextsAreTakenAsStoredEvenWhenEmpty) {
  StoreText("DisksMenuDigit", "123");
  StoreText("TapesDirectory", "");
  // Ten bytes: "%CD%\" with its zero, then "junk". The expandable type is read like plain text and
  // ends at the zero.
  Store("CDDrive", sys::kRegExpandString, std::string_view("%CD%\\\0junk", 10));
  // Zero-length data reads as an empty text, not as the default.
  Store("AVComStr", sys::kRegString, std::string_view());  // no data at all
  StoreText("DriveLettersSubstitution7", "Z:=\\\\SERVER\\Z");
  LoadSettings();
  // Only the first character of "123" becomes the digit.
  EXPECT_EQ(Settings.DisksMenuDigit, '1');
  EXPECT_EQ(Settings.TapesDirectory, "");
  EXPECT_EQ(Settings.CDDrive, "%CD%\\");  // not expanded, cut at the zero
  EXPECT_EQ(Settings.AVComStr, "");
  EXPECT_EQ(Settings.DriveLettersSubstitution[7], "Z:=\\\\SERVER\\Z");

  // An empty stored digit gives '\0', meaning no digit.
  StoreText("DisksMenuDigit", "");
  LoadSettings();
  EXPECT_EQ(Settings.DisksMenuDigit, '\0');
}

TEST_F(SettingsTest, AValueOfAnotherTypeGivesItsDefaultAndLoadingGoesOn) {
  const DWORD number = 1;
  // A DWORD under a text setting and binary data under a boolean each fall back to their defaults,
  // and AddDismount, read after them, still loads.
  Store("TapesDirectory", sys::kRegDword, std::string_view(reinterpret_cast<const char*>(&number), 4));
  Store("AddToDisksMenu", sys::kRegBinary, std::string_view("\0", 1));
  StoreText("AddDismount", "1");
  LoadSettings();
  EXPECT_EQ(Settings.TapesDirectory, "C:\\Arvid\\TDR");
  EXPECT_TRUE(Settings.AddToDisksMenu);
  EXPECT_TRUE(Settings.AddDismount);
}

TEST_F(SettingsTest, WritingCreatesTheSection) {
  // The first write creates the section; the boolean is stored as the text "1".
  WriteSetting("CDDrive", std::string("F:\\"));
  WriteSetting("AddDismount", true);
  EXPECT_EQ(Stored("CDDrive"), "F:\\");
  EXPECT_EQ(Stored("AddDismount"), "1");
}

#ifndef _WIN32
// A settings file that cannot take a change is named with the reason, as a
// message rather than a failure report, and stays as it was. A damaged
// line costs only its own value: the others are read.
TEST_F(SettingsTest, PosixASettingsFileThatCannotTakeAChangeIsNamedWithTheReason) {
  // The POSIX settings file is named by MURVEK_REGISTRY; its content is saved here and written
  // back after the loop.
  const char* file = std::getenv("MURVEK_REGISTRY");
  ASSERT_NE(file, nullptr);
  const std::string saved = sys::ReadSharedFile(file).value_or("");
  const std::string good = "REGEDIT4\n\n[HKEY_CURRENT_USER" + host.SectionPath() + "]\n\"CDDrive\"=\"Z:\\\\\"\n";
  const std::string damaged = good + "\"TapesDirectory\"=\"unterminated\n\"AddDismount\"=\"1\"\n";
  const std::string closed = std::string(file) + ".closed";
  enum class Kind { File, Folder, InClosedFolder };
  struct Row {
    const char* what;
    Kind kind;
    std::string text;  // the file's content
    mode_t mode;       // the file's
    std::string reason;
    std::string tapesDirectory;  // as loaded
  };
  // Each row gives how the file is made unwritable, the reason expected after the file's path, and
  // TapesDirectory as it should load.
  std::vector<Row> rows = {
      {"damaged line", Kind::File, damaged, 0600, ": line 5: a string that is not closed on its line",
       "C:\\Arvid\\TDR"},
      {"read-only", Kind::File, good + "\"TapesDirectory\"=\"T:\\\\\"\n", 0444, ": it is read-only", "T:\\"},
      {"folder", Kind::Folder, "", 0700, ": it is a folder", "C:\\Arvid\\TDR"},
  };
  // The superuser writes into any folder.
  if (::geteuid() != 0) {
    // A writable file in a folder of mode 0555; a superuser could still write there, so the row is
    // added only for other users.
    rows.push_back({"closed folder", Kind::InClosedFolder, good, 0600, " cannot be written", "C:\\Arvid\\TDR"});
  }
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    std::string path = file;
    if (row.kind == Kind::Folder) {
      path += ".folder";
      ASSERT_EQ(::mkdir(path.c_str(), 0700), 0);
    } else {
      // The file is written first and the folder closed afterwards, since nothing could be created
      // inside a folder already at 0555.
      if (row.kind == Kind::InClosedFolder) {
        ASSERT_EQ(::mkdir(closed.c_str(), 0700), 0);
        path = closed + "/user.reg";
      }
      ASSERT_TRUE(sys::WriteNewFile(path, row.text));
      ASSERT_EQ(::chmod(path.c_str(), row.mode), 0);
      if (row.kind == Kind::InClosedFolder) {
        ASSERT_EQ(::chmod(closed.c_str(), 0555), 0);
      }
    }
    // From here on, loading and writing go to this row's path.
    ASSERT_TRUE(sys::UseSettingsFile(path, sys::SettingsForm::Regedit4));
    Settings = TSettings{};
    LoadSettings();
    EXPECT_EQ(Settings.TapesDirectory, row.tapesDirectory);
    // Only the damaged line loses its value: CDDrive before it and AddDismount after it still
    // load.
    if (row.text == damaged) {
      EXPECT_EQ(Settings.CDDrive, "Z:\\");
      EXPECT_TRUE(Settings.AddDismount);
    }
    // WriteSetting must throw ExpectedFault; reaching the next line means the change was saved.
    try {
      WriteSetting("CDDrive", std::string("F:\\"));
      ADD_FAILURE() << "saved";
    } catch (const ExpectedFault& fault) {
      const std::string text = fault.what();
      EXPECT_EQ(text.rfind("The settings cannot be saved in ", 0), 0u) << text;
      // For example, the path followed by ": it is read-only".
      EXPECT_NE(text.find(sys::SettingsFilePath() + row.reason), std::string::npos) << text;
    }
    // A failed write must leave the file byte for byte as it was; the folder row has no content to
    // compare.
    if (row.kind != Kind::Folder) {
      EXPECT_EQ(sys::ReadSharedFile(path), row.text);
    }
    // The default file is restored before cleanup, and permissions are reopened so the unlink and
    // rmdir calls can succeed.
    sys::UseDefaultSettingsFile();
    ::chmod(closed.c_str(), 0700);
    ::chmod(path.c_str(), 0600);
    if (row.kind == Kind::Folder) {
      ::rmdir(path.c_str());
    } else if (row.kind == Kind::InClosedFolder) {
      ::unlink(path.c_str());
      ::rmdir(closed.c_str());
    }
  }
  ASSERT_TRUE(sys::WriteNewFile(file, saved));
}
#endif

namespace {

using DialogAnswer = std::function<int(FarDialogItem*, int)>;

// Closes with the first button after the given edits.
DialogAnswer Confirm(std::function<void(FarDialogItem*)> edit = {}) {
  // Applies the edits to the live items, then answers with the index of the first button, as if it
  // were pressed, or -1 when there is none.
  return [edit](FarDialogItem* items, int count) {
    if (edit) edit(items);
    for (int i = 0; i < count; ++i) {
      if (items[i].Type == DI_BUTTON) return i;
    }
    return -1;
  };
}

// Answering -1 after editing acts as a cancel, letting tests check that edits are thrown away.
DialogAnswer Escape(std::function<void(FarDialogItem*)> edit) {
  return [edit](FarDialogItem* items, int) {
    edit(items);
    return -1;
  };
}

// Copies without a length check, so the text must fit in the item's Data.
void Type(FarDialogItem& item, const char* text) { std::strcpy(item.Data, text); }

class ConfigureTest : public SettingsTest {
 protected:
  // Each dialog starts from what is stored, or from the defaults when nothing is.
  void SetUp() override { LoadSettings(); }
};

}  // namespace

// Numbers other than 0 and 1 are refused without opening a dialog; 1 opens the local or the remote
// request dialog according to SituatedLocally.
TEST_F(ConfigureTest, ItemNumbersChooseTheDialog) {
  EXPECT_FALSE(ConfigureItem(2));
  EXPECT_FALSE(ConfigureItem(-1));
  EXPECT_TRUE(host.dialogs.empty());

  ConfigureItem(0);
  Settings.SituatedLocally = false;
  ConfigureItem(1);
  Settings.SituatedLocally = true;
  ConfigureItem(1);
  ASSERT_EQ(host.dialogs.size(), 3u);
  EXPECT_EQ(host.dialogs[0].helpTopic, "ConfigurationGeneral");
  EXPECT_EQ(host.dialogs[1].helpTopic, "ConfigurationRequestRemote");
  EXPECT_EQ(host.dialogs[2].helpTopic, "ConfigurationRequestLocal");
  // The sizes the host draws them with.
  EXPECT_EQ(host.dialogs[0].items.size(), 16u);
  EXPECT_EQ(host.dialogs[0].x2, 76);
  EXPECT_EQ(host.dialogs[0].y2, 17);
  EXPECT_EQ(host.dialogs[0].items[0].Y2, 15);
  EXPECT_EQ(host.dialogs[1].items.size(), 18u);
  EXPECT_EQ(host.dialogs[1].y2, 20);
  EXPECT_EQ(host.dialogs[2].items.size(), 8u);
  EXPECT_EQ(host.dialogs[2].y2, 10);
}

TEST_F(ConfigureTest, GeneralDialogShowsAndSavesItsSettings) {
  // No digit and a remote tool, so the first state of the digit field and of the radio pair can be
  // checked.
  Settings.DisksMenuDigit = '\0';
  Settings.SituatedLocally = false;
  const TempFolder tapes;  // a folder typed anew must exist
  host.dialogAnswers.push_back(Confirm([&tapes](FarDialogItem* items) {
    items[1].Selected = 0;  // AddToDisksMenu off
    Type(items[6], tapes.Path().c_str());
    Type(items[8], "G:\\");
    // Items 11 and 12 form a radio group: choosing 11 sets SituatedLocally.
    items[11].Selected = 1;  // the tape drive is here
    items[12].Selected = 0;
  }));
  ASSERT_TRUE(ConfigureGeneral());

  const DialogCall& call = host.dialogs[0];
  // Recorded items show the dialog as first drawn, before the answer's edits; that is why item 11
  // still reads 0 here.
  EXPECT_STREQ(call.items[2].Data, "");  // no digit: the field starts empty
  EXPECT_EQ(call.items[2].X1, 7);
  EXPECT_EQ(call.items[2].X2, 7);
  EXPECT_EQ(call.items[11].Selected, 0);
  EXPECT_EQ(call.items[12].Selected, 1);
  EXPECT_EQ(call.items[11].Flags, unsigned{DIF_GROUP});
  EXPECT_STREQ(call.items[6].History, "MURVEK-TapesDirectory");
  EXPECT_EQ(call.items[4].Flags, 0x10200u);

  EXPECT_FALSE(Settings.AddToDisksMenu);
  EXPECT_EQ(Settings.DisksMenuDigit, '\0');
  EXPECT_EQ(Settings.TapesDirectory, tapes.Path());
  EXPECT_TRUE(Settings.SituatedLocally);
  EXPECT_EQ(Stored("AddToDisksMenu"), "0");
  EXPECT_EQ(Stored("DisksMenuDigit"), "");
  EXPECT_EQ(Stored("TapesDirectory"), tapes.Path());
  EXPECT_EQ(Stored("CDDrive"), "G:\\");
  EXPECT_EQ(Stored("SituatedLocally"), "1");
  // AVComStr is not part of this dialog, so it is never written.
  EXPECT_EQ(Stored("AVComStr"), std::nullopt);  // not shown, not written

  // Reloading shows that the stored empty digit reads back as no digit.
  LoadSettings();
  EXPECT_EQ(Settings.DisksMenuDigit, '\0');
}

// A folder typed anew that does not exist is named and the dialog comes
// back with what was typed; one left as it was is not asked about.
TEST_F(ConfigureTest, AFolderTypedAnewMustExist) {
  const TempFolder tapes;
  const std::string missing = tapes.Path() + "\\MISSING";
  Settings.TapesDirectory = tapes.Path() + "\\ALSO-MISSING";
  // The first answer types a missing folder; the second, shown after the message, types an
  // existing one.
  host.dialogAnswers.push_back(Confirm([&missing](FarDialogItem* items) { Type(items[6], missing.c_str()); }));
  host.dialogAnswers.push_back(Confirm([&tapes](FarDialogItem* items) { Type(items[6], tapes.Path().c_str()); }));
  ASSERT_TRUE(ConfigureGeneral());
  ASSERT_EQ(host.dialogs.size(), 2u);
  // The reopened dialog keeps the missing path that was typed, not the saved setting.
  EXPECT_EQ(FieldText(host.dialogs[1].items[6].Data), missing);
  ASSERT_EQ(host.messages.size(), 1u);
  EXPECT_EQ(host.messages[0].items[1], MsgText(msg::FolderMissingLine));
  EXPECT_EQ(host.messages[0].items[2], missing);
  EXPECT_EQ(Stored("TapesDirectory"), tapes.Path());

  // Unchanged, a missing folder is kept as it was.
  Settings.TapesDirectory = missing;
  host.dialogs.clear();
  host.messages.clear();
  host.dialogAnswers.push_back(Confirm());
  ASSERT_TRUE(ConfigureGeneral());
  EXPECT_TRUE(host.messages.empty());
  EXPECT_EQ(Stored("TapesDirectory"), missing);
}

#ifndef _WIN32
TEST(ExpandHomeFolder, ALeadingTildeIsTheHomeFolder) {
  const char* saved = std::getenv("HOME");
  const std::string before = saved != nullptr ? saved : "";
  ::setenv("HOME", "/home/ira/", 1);
  const struct {
    const char* typed;
    const char* expanded;
  } rows[] = {
      {"~", "\\home\\ira"},
      {"~\\TAPES", "\\home\\ira\\TAPES"},
      {"~/TAPES", "\\home\\ira\\TAPES"},
      {"~ira\\TAPES", "~ira\\TAPES"},
      {"\\x\\~", "\\x\\~"},
      {"", ""},
  };
  for (const auto& row : rows) EXPECT_EQ(ExpandHomeFolder(row.typed), row.expanded) << row.typed;
  ::unsetenv("HOME");
  // Without HOME, the text is kept as typed.
  EXPECT_EQ(ExpandHomeFolder("~\\TAPES"), "~\\TAPES");  // no home: kept as typed
  if (saved != nullptr) ::setenv("HOME", before.c_str(), 1);
}
#endif

TEST_F(ConfigureTest, CancelledGeneralDialogChangesNothing) {
  const TSettings before = Settings;
  // Escape answers -1, so ConfigureGeneral returns false, Settings keep their values and the
  // section is never created.
  host.dialogAnswers.push_back(Escape([](FarDialogItem* items) {
    items[1].Selected = 0;
    Type(items[2], "9");
    Type(items[6], "X:\\");
    Type(items[8], "Y:\\");
  }));
  EXPECT_FALSE(ConfigureGeneral());
  EXPECT_EQ(Settings.AddToDisksMenu, before.AddToDisksMenu);
  EXPECT_EQ(Settings.DisksMenuDigit, before.DisksMenuDigit);
  EXPECT_EQ(Settings.TapesDirectory, before.TapesDirectory);
  EXPECT_EQ(Settings.CDDrive, before.CDDrive);
  EXPECT_FALSE(sys::RegistryKey::Open(host.SectionPath()));
}

TEST_F(ConfigureTest, RequestDialogsRewriteAllTheirValues) {
  host.dialogAnswers.push_back(Confirm());
  // The local dialog writes AVComStr and AddDismount even when they are unchanged, but never
  // RequestFolder.
  ASSERT_TRUE(ConfigureRequestLocal());
  EXPECT_EQ(Stored("AVComStr"), "C:\\Arvid\\ARVID20.EXE -Y_AVCOMST.EXE");
  EXPECT_EQ(Stored("AddDismount"), "0");
  EXPECT_EQ(Stored("RequestFolder"), std::nullopt);

  host.dialogAnswers.push_back(Confirm([](FarDialogItem* items) {
    Type(items[2], "\\\\HOST\\IN");
    // Substitution fields start at item 5, so 5 + 3 is substitution 3, drawn on row 9; item 12 is
    // the last one, and item 14 is AddDismount.
    Type(items[5 + 3], "C:=\\\\PC\\C");
    items[14].Selected = 1;
  }));
  ASSERT_TRUE(ConfigureRequestRemote());
  EXPECT_EQ(host.dialogs[1].items[5 + 3].Y1, 9);
  EXPECT_STREQ(host.dialogs[1].items[5].Data, "M:");
  EXPECT_STREQ(host.dialogs[1].items[12].History, "MURVEK-DriveLettersSubstitution");
  EXPECT_EQ(Settings.DriveLettersSubstitution[3], "C:=\\\\PC\\C");
  EXPECT_TRUE(Settings.AddDismount);
  EXPECT_EQ(Stored("RequestFolder"), "\\\\HOST\\IN");
  EXPECT_EQ(Stored("AddDismount"), "1");
  EXPECT_EQ(Stored("DriveLettersSubstitution0"), "M:");
  EXPECT_EQ(Stored("DriveLettersSubstitution3"), "C:=\\\\PC\\C");
  // All eight substitutions are written, the empty ones too.
  EXPECT_EQ(Stored("DriveLettersSubstitution7"), "");
}
