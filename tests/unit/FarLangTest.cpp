/*
 * Tests the plug-in's wrappers over the host services against a FakeHost. They cover text lookup,
 * and how FarMessage turns mixed values into box lines and breaks wide body lines. They also cover
 * how FarDialog builds host items from a flat value list and writes edited values back, the
 * failure box from ReportException, and the line-breaking rules of WrapMessageText. Each test
 * builds its own FakeHost, which the wrappers reach through the installed startup record. Answers
 * are scripted before the call that shows the box or dialog, and the recorded calls are checked
 * afterwards.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "host/FARLang.hpp"
#include "host/Failure.hpp"
#include "host/MessageLines.hpp"
#include "lang/Msg.hpp"
#include "tests/unit/FakeHost.hpp"

// A text set on the host is served as given; an unset one falls back to "M<n>".
TEST(GetMsg, AsksTheHostWithTheModuleNumber) {
  FakeHost host;
  host.texts[msg::GeneralCDDrive] = "CD drive";
  EXPECT_STREQ(GetMsg(msg::GeneralCDDrive), "CD drive");
  EXPECT_STREQ(GetMsg(msg::Ok), MsgText(msg::Ok).c_str());
}

TEST(FarMessage, TurnsEveryKindOfValueIntoALine) {
  FakeHost host;
  host.messageAnswers.push_back(1);
  bool flag = true;
  std::string empty;
  // The last two values become the buttons (count 2). The scripted answer 1 comes back unchanged.
  const int answer = FarMessage(FMSG_WARNING, "Topic",
                                {int{msg::Ok}, std::string("owned"), "c string", true, &flag, nullptr, empty,
                                 int{msg::FoundTitle}, int{msg::Cancel}},
                                2);
  EXPECT_EQ(answer, 1);
  ASSERT_EQ(host.messages.size(), 1u);
  const MessageCall& call = host.messages[0];
  EXPECT_EQ(call.flags, FMSG_WARNING);
  EXPECT_EQ(call.helpTopic, "Topic");
  EXPECT_EQ(call.buttons, 2);
  // An integer is a message number, whole also past 255; booleans and
  // pointers show as one blank; an empty owned string as an empty line.
  const std::vector<std::string> expected{
      MsgText(msg::Ok), "owned", "c string", " ", " ", " ", "", MsgText(msg::FoundTitle), MsgText(msg::Cancel)};
  EXPECT_EQ(call.items, expected);
}

TEST(FarMessage, EscGivesMinusOne) {
  FakeHost host;
  // No answer is scripted, so the fake host gives -1 and FarMessage passes it on.
  EXPECT_EQ(FarMessage(0, "T", {int{msg::Cancel}, int{msg::Ok}}, 1), -1);
}

// A body line wider than the box is broken where the host would cut it;
// the title and the buttons stay whole.
TEST(FarMessage, BreaksBodyLinesWiderThanTheBox) {
  FakeHost host;
  const std::string title(100, 'T');
  const std::string button(100, 'B');
  // The 'd' run alone is as wide as a line, so the path cannot fit. The run is cut at the width,
  // and '/tmp/MURVEK.000' is left as the last body line.
  const std::string path = "/home/user/" + std::string(MessageLineWidth(), 'd') + "/tmp/MURVEK.000";
  FarMessage(0, nullptr, {title, "short", path, button}, 1);
  ASSERT_EQ(host.messages.size(), 1u);
  const std::vector<std::string>& items = host.messages[0].items;
  ASSERT_GE(items.size(), 5u);
  EXPECT_EQ(items.front(), title);
  EXPECT_EQ(items[1], "short");
  EXPECT_EQ(items.back(), button);
  std::string joined;
  // Skips the title at index 0 and the single button at the end.
  for (std::size_t i = 2; i + 1 < items.size(); ++i) {
    EXPECT_LE(items[i].size(), MessageLineWidth()) << items[i];
    joined += items[i];
  }
  EXPECT_EQ(joined, path);
  EXPECT_EQ(items[items.size() - 2], "/tmp/MURVEK.000");
}

// The bound variables live in the fixture, so each test sees FarDialog write into them.
class FarDialogTest : public ::testing::Test {
 protected:
  FakeHost host;
  bool checked = false;
  std::string text = "start";

  // Frame, check box bound to `checked`, edit bound to `text`, two buttons.
  FarValues Description() {
    // clang-format off
    return {DI_DOUBLEBOX, 3, 1,  40, false, false,     0,               int{msg::RequestRemoteSubstitutions},
            DI_CHECKBOX,  5, 2,  0,  false, &checked,  0,               int{msg::RequestAddDismount},
            DI_EDIT,      5, 3,  30, true,  "History", int{DIF_HISTORY}, &text,
            DI_BUTTON,    0, 5,  0,  false, false,     0,               int{msg::Ok},
            DI_BUTTON,    0, 5,  0,  false, false,     0,               int{msg::Cancel}};
    // clang-format on
  }

  // Ticks the check box, types a text and closes with the given item.
  static std::function<int(FarDialogItem*, int)> EditAndClose(int closingItem) {
    // Edits the plug-in's live items: it ticks item 1 and overwrites item 2's text.
    return [closingItem](FarDialogItem* items, int) {
      items[1].Selected = 1;
      std::strcpy(items[2].Data, "typed");
      return closingItem;
    };
  }
};

TEST_F(FarDialogTest, BuildsTheHostItems) {
  FarDialog("Help", Description());
  ASSERT_EQ(host.dialogs.size(), 1u);
  const DialogCall& call = host.dialogs[0];
  EXPECT_EQ(call.helpTopic, "Help");
  EXPECT_EQ(call.x1, -1);
  EXPECT_EQ(call.y1, -1);
  EXPECT_EQ(call.x2, 44);  // frame's X2 + 4
  EXPECT_EQ(call.y2, 8);   // last item's row + 3
  ASSERT_EQ(call.items.size(), 5u);
  // The frame's bottom, 6, is one row below the last item's row, 5.
  EXPECT_EQ(call.items[0].Y1, 1);
  EXPECT_EQ(call.items[0].Y2, 6);
  EXPECT_STREQ(call.items[0].Data, MsgText(msg::RequestRemoteSubstitutions).c_str());
  EXPECT_EQ(call.items[1].Selected, 0);
  // A set flag shows as -1. The edit asked for focus, and the first button is made default even
  // though its flag value is false.
  EXPECT_EQ(call.items[2].Focus, -1);
  EXPECT_EQ(call.items[1].Focus, 0);
  EXPECT_STREQ(call.items[2].History, "History");
  EXPECT_EQ(call.items[2].Flags, unsigned{DIF_HISTORY});
  EXPECT_STREQ(call.items[2].Data, "start");
  EXPECT_EQ(call.items[3].DefaultButton, -1);
  EXPECT_EQ(call.items[4].DefaultButton, 0);
  // Buttons keep Y2 at 0.
  EXPECT_EQ(call.items[3].Y2, 0);
}

TEST_F(FarDialogTest, OnlyTheFirstButtonConfirmsAndWritesBack) {
  struct Case {
    int closingItem;
    bool confirmed;
  };
  // The closing items are -1 (Esc), 4 (Cancel), 2 (the edit field) and 3 (the first button). Only
  // 3 confirms, and only then are the check box and the text written back.
  for (Case c : {Case{-1, false}, Case{4, false}, Case{2, false}, Case{3, true}}) {
    checked = false;
    text = "start";
    host.dialogAnswers.push_back(EditAndClose(c.closingItem));
    EXPECT_EQ(FarDialog("Help", Description()), c.confirmed) << c.closingItem;
    EXPECT_EQ(checked, c.confirmed) << c.closingItem;
    EXPECT_EQ(text, c.confirmed ? "typed" : "start") << c.closingItem;
  }
}

TEST_F(FarDialogTest, AClearedFieldEmptiesItsVariable) {
  host.dialogAnswers.push_back([](FarDialogItem* items, int) {
    // Clearing the field must write "" back, not keep "start".
    items[2].Data[0] = '\0';
    return 3;
  });
  ASSERT_TRUE(FarDialog("Help", Description()));
  EXPECT_EQ(text, "");
}

// A field shows what fits; what comes back is taken only when it cannot
// have been cut: a whole field may be the host's cut of a longer text.
TEST_F(FarDialogTest, NoTextIsTakenCutFromItsField) {
  // The text is longer than the 511 characters a 512-byte field holds with its terminator.
  const std::string longText(700, 'a');
  struct Row {
    const char* what;
    std::string before;
    std::function<void(char (&)[512])> typed;  // null: left as shown
    bool taken;
    std::string after;
  };
  // A text is refused when the returned field could be a cut. That covers a field with no
  // terminator, and a full 511-byte field that differs from what was shown. A 700-byte text left
  // as shown keeps all 700 bytes. A shorter replacement is taken, with 510 bytes as the most. A
  // 511-byte text typed over "start" is refused.
  const std::vector<Row> rows = {
      {"a long text left as shown keeps all of it", longText, nullptr, true, longText},
      {"a long text replaced", longText, [](char(&data)[512]) { std::strcpy(data, "short"); }, true, "short"},
      {"a long text changed at its end", longText, [](char(&data)[512]) { data[510] = 'b'; }, false, longText},
      {"a field filled without a terminator", "start", [](char(&data)[512]) { std::memset(data, 'b', sizeof data); },
       false, "start"},
      {"a typed text that fills the field", "start", [](char(&data)[512]) { CopyToField(data, std::string(511, 'c')); },
       false, "start"},
      {"one byte less fits", "start", [](char(&data)[512]) { CopyToField(data, std::string(510, 'd')); }, true,
       std::string(510, 'd')},
      {"a stored text that fills the field, left as shown", std::string(511, 'e'), nullptr, true,
       std::string(511, 'e')},
      {"a stored text that fills the field, changed", std::string(511, 'e'), [](char(&data)[512]) { data[0] = 'f'; },
       false, std::string(511, 'e')},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    text = row.before;
    checked = false;
    host.dialogs.clear();
    host.messages.clear();
    host.dialogAnswers.push_back([&row](FarDialogItem* items, int) {
      items[1].Selected = 1;
      if (row.typed) row.typed(items[2].Data);
      return 3;
    });
    EXPECT_EQ(FarDialog("Help", Description()), row.taken);
    if (host.dialogs.size() == 1) {
      // The field shows the first 511 bytes of the stored text.
      EXPECT_EQ(FieldText(host.dialogs[0].items[2].Data), row.before.substr(0, 511));
    }
    EXPECT_EQ(text, row.after);
    // Nothing of a refused dialog is taken.
    EXPECT_EQ(checked, row.taken);
    if (row.taken) {
      EXPECT_TRUE(host.messages.empty());
    } else {
      // Named as it came back, with the most the field takes.
      EXPECT_EQ(host.messages.size(), 1u);
      // Stops before indexing a box of another shape; the failed expectation above already reports
      // it.
      if (host.messages.size() != 1 || host.messages[0].items.size() != 5) continue;
      const std::vector<std::string>& lines = host.messages[0].items;
      EXPECT_EQ(lines[0], MsgText(msg::TooLongTitle));
      EXPECT_GE(lines[2].size(), 511u);
      EXPECT_EQ(lines[3], "at most 510 bytes");
    }
  }
}

TEST_F(FarDialogTest, LeftoverValuesAreIgnored) {
  // The button has only five values, too few for a whole item, so it is dropped and only the frame
  // is sent.
  FarValues values{DI_DOUBLEBOX, 3, 1, 40, false, false, 0, 20, DI_BUTTON, 0, 5, 0, false};
  FarDialog("Help", values);
  ASSERT_EQ(host.dialogs.size(), 1u);
  EXPECT_EQ(host.dialogs[0].items.size(), 1u);
}

namespace {

// Raises inside a live host, lets ReportException show the box, checks that the box is a
// one-button warning under "Exception", and returns its lines.
std::vector<std::string> ReportOf(const std::function<void()>& raise) {
  FakeHost host;
  try {
    raise();
  } catch (...) {
    ReportException();
  }
  EXPECT_EQ(host.messages.size(), 1u);
  // Returns no lines when no box was shown, so the callers' size assertions fail instead of
  // indexing.
  if (host.messages.empty()) return {};
  EXPECT_EQ(host.messages[0].flags, FMSG_WARNING);
  EXPECT_EQ(host.messages[0].helpTopic, "Exception");
  EXPECT_EQ(host.messages[0].buttons, 1);
  return host.messages[0].items;
}

}  // namespace

TEST(ReportException, OneSentenceGivesHeaderAndMessageLines) {
  const std::vector<std::string> lines = ReportOf([] { throw std::runtime_error("Disk full"); });
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0], "Application Error");
  // The header names the exception's type and module. A foreign exception carries an address, " at
  // 00000000", and no final period.
  EXPECT_EQ(lines[1].rfind("Exception std::runtime_error in module ", 0), 0u) << lines[1];
  EXPECT_NE(lines[1].find(" at 00000000"), std::string::npos) << lines[1];
  EXPECT_NE(lines[1].back(), '.');
  // The message keeps its own final period.
  EXPECT_EQ(lines[2], "Disk full.");
  EXPECT_EQ(lines[3], MsgText(msg::Ok));
}

TEST(ReportException, EverySentenceGetsItsLine) {
  const std::vector<std::string> lines =
      ReportOf([] { throw std::runtime_error("First part. Second part.\nThird part."); });
  ASSERT_EQ(lines.size(), 6u);
  // The message is split at ". " and at line feeds. Each split drops its period; only the last
  // sentence keeps one.
  EXPECT_EQ(lines[2], "First part");
  EXPECT_EQ(lines[3], "Second part");
  EXPECT_EQ(lines[4], "Third part.");
}

TEST(ReportException, AnEmptyMessageLeavesAnEmptyLastLine) {
  // The header's period and the blank that replaced its line feed end the
  // description with ". ".
  const std::vector<std::string> lines = ReportOf([] { throw std::runtime_error(""); });
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[2], "");

  const std::vector<std::string> blank = ReportOf([] { throw std::runtime_error("Stop. "); });
  // "Stop. " splits into "Stop" and the header's trailing "." on a line of its own.
  ASSERT_EQ(blank.size(), 5u);
  EXPECT_EQ(blank[2], "Stop");
  EXPECT_EQ(blank[3], ".");
}

TEST(ReportException, NamesTheKindAndWhereOurFailuresArose) {
  const std::vector<std::string> ours = ReportOf([] { RaiseFailure("Cannot write"); });
  ASSERT_GE(ours.size(), 3u);
  EXPECT_EQ(ours[1].rfind("Exception Failure in module ", 0), 0u) << ours[1];
  // A Failure raised by RaiseFailure carries no address.
  EXPECT_EQ(ours[1].find(" at 00000000"), std::string::npos) << ours[1];

  const std::vector<std::string> foreign = ReportOf([] { throw 42; });
  ASSERT_EQ(foreign.size(), 4u);
  EXPECT_EQ(foreign[1].rfind("Exception int in module ", 0), 0u) << foreign[1];
  // An int has no message, so its message line is empty.
  EXPECT_EQ(foreign[2], "");
}

// The message is cut to the report's buffer, and what is left of it is
// wrapped to the screen's width.
TEST(ReportException, AHugeMessageIsCutToTheReportBufferAndWrapped) {
  const std::vector<std::string> lines = ReportOf([] { throw std::runtime_error(std::string(5000, 'x')); });
  ASSERT_GT(lines.size(), 4u);
  std::size_t message = 0;
  for (std::size_t i = 2; i + 1 < lines.size(); ++i) {
    EXPECT_LE(lines[i].size(), MessageLineWidth()) << i;
    message += lines[i].size();
  }
  // The header line, the two characters joining it to the message, and the wrapped message add up
  // to exactly 1023 bytes.
  EXPECT_EQ(lines[1].size() + 2 + message, 1023u);
}

// A fault the product foresees is a message: the plug-in's name as its
// title, the text wrapped to the screen, one button; no failure report.
TEST(ReportException, AForeseenFaultIsAPlainMessageWrappedToTheScreen) {
  // Seventy 'T's make the path wider than a line, so the text has to break inside it.
  const std::string path = "C:\\Arvid\\" + std::string(70, 'T') + "\\TAPE1.TDR";
  const std::string text = "Cannot open file " + path + ": its folder does not exist";
  FakeHost host;
  try {
    RaiseExpectedFault(text);
  } catch (...) {
    ReportException();
  }
  ASSERT_EQ(host.messages.size(), 1u);
  const MessageCall& box = host.messages[0];
  EXPECT_EQ(box.flags, FMSG_WARNING);
  EXPECT_EQ(box.helpTopic, "");
  EXPECT_EQ(box.buttons, 1);
  ASSERT_GE(box.items.size(), 4u);
  EXPECT_EQ(box.items.front(), MsgText(msg::PluginsMenuLine));
  EXPECT_EQ(box.items.back(), MsgText(msg::Ok));
  // Nothing is lost: the lines read end to end give the text back.
  std::string joined;
  for (std::size_t i = 1; i + 1 < box.items.size(); ++i) {
    // Trailing blanks do not count toward the width, since a blank at a break ends its line past
    // the width.
    EXPECT_LE(box.items[i].find_last_not_of(' ') + 1, MessageLineWidth()) << box.items[i];
    joined += box.items[i];
  }
  EXPECT_EQ(joined, text);
}

TEST(MessageLines, LongLinesBreakAtBlanksOrAfterSeparators) {
  struct Case {
    const char* text;
    std::size_t width;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {"short", 10, {"short"}},
      {"", 10, {""}},
      // A blank at a break ends its line, past the width too.
      {"one two three", 7, {"one two ", "three"}},
      {"one two three", 6, {"one ", "two ", "three"}},
      {"word  next", 4, {"word  ", "next"}},
      {"first\nsecond line", 6, {"first", "second ", "line"}},
      {"a b/cd", 4, {"a b/", "cd"}},
      {"C:\\Arvid\\TDR\\TAPE1.TDR", 10, {"C:\\Arvid\\", "TDR\\", "TAPE1.TDR"}},
      {"/tapes/x/TAPE1.TDR", 9, {"/tapes/x/", "TAPE1.TDR"}},
      {"at a/b/c: gone", 8, {"at a/b/", "c: gone"}},
      {"xxxxxxxxxxxx", 5, {"xxxxx", "xxxxx", "xx"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(WrapMessageText(c.text, c.width), c.lines) << c.text << " in " << c.width;
  }
  // A box keeps its frame and margins within the screen, however narrow.
  EXPECT_EQ(MessageLineWidth(80), 64u);
  EXPECT_EQ(MessageLineWidth(132), 116u);
  EXPECT_EQ(MessageLineWidth(10), 20u);
  // A menu line loses 10 columns of an 80-column screen, with the same floor of 20.
  EXPECT_EQ(MenuLineWidth(80), 70u);
  EXPECT_EQ(MenuLineWidth(10), 20u);
}
