/*
 * Runs scripted histories of a ChoiceTrace through run_trace_script and turns the differences that
 * come back into test failures. The histories are text in kScripts, and TraceScript is
 * instantiated once per entry. A script builds its own trace, pages and publications line by line,
 * so a line depends on the state left by those before it. Two further tests stand apart from the
 * table: one calls ChoiceTrace directly to probe the longest tail on three layouts, the other
 * gives the runner a script with wrong expectations, to show that an empty result really means
 * agreement.
 */
#include "learning/choice_event/choice_trace.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "learning/choice_event/trace_script.h"

namespace ime::choice_event {
namespace {

// A history and the name it is reported under. As an example of reading one, SelectAndUndo starts
// with the tail nihao; `select U 0 ni` picks a row that takes two keys, so hao remains and the
// outcome is selection number 1. `undo 1` brings nihao back, yet the next number stays 2, and
// choosing the same row again gives 2. Undoing therefore does not free a number for reuse, and
// undo 1 is refused from then on.
struct Script {
  // Becomes the last part of the test's name, so it must be unique within kScripts and consist of
  // letters, digits and underscores. GoogleTest aborts on a duplicate name or on another character
  // such as a space or a hyphen.
  const char* name;
  const char* text;
};

// Each script is one composition's history with the outcome of every step;
// the runner also checks that every refused call and every prospective
// acceptance leaves the trace exactly as it was.
const Script kScripts[] = {
    {"Configuration", R"(
      trace keys=ni context=我,的 limit=2
      trace keys=ni context=我,的,人 limit=2 => WrongContext
      trace keys=ni context=我,"" limit=2 => WrongContext
      trace keys=ni tokens=说,"" => WrongContext
      trace keys="n\0i" => WrongContext
      trace keys=ni identity="" => WrongContext
      trace keys=""
      expect tail="" sequence=0 next=1
    )"},

    {"PageForAnEarlierTailSurvivesOnlyAppends", R"(
      trace keys=a
      page P
      row P native 啊 n=1
      capture P
      publication U P P:0
      publication V P P:0
      edit append a ab
      edit append ab abc
      publish U
      expect publications=1
      edit replace abc ac
      publish V => WrongQuery
      page L keys=acd
      capture L
      publication W L
      publish W => WrongQuery
    )"},

    {"PageWithEmptyKeysOnlyWhileTheTailIsEmpty", R"(
      trace keys=""
      page E
      capture E
      publication U E
      publication V E
      publish U
      edit append "" x
      publish V => WrongQuery
    )"},

    {"TicketsCompareAuthorityQueryAndContextButNotTheChoiceRevision", R"(
      trace keys=ni context=我 limit=2 revision=3
      page A identity=m:writer
      page G generation=1
      page R recall=1
      page L layout=1
      page F fuzzy=2
      page T traditional=yes
      page C context=-
      page V revision=9
      capture A
      capture G
      capture R
      capture L
      capture F
      capture T
      capture C
      capture V
      publication PA A
      publication PG G
      publication PR R
      publication PL L
      publication PF F
      publication PT T
      publication PC C
      publication PV V
      publish PA => WrongAuthority
      publish PG => WrongAuthority
      publish PR => WrongAuthority
      publish PL => WrongQuery
      publish PF => WrongQuery
      publish PT => WrongQuery
      publish PC => WrongContext
      publish PV
    )"},

    {"EditsMustFitTheTail", R"(
      trace keys=ni
      edit append ni ni => InvalidEdit
      edit truncate ni ni => InvalidEdit
      edit replace ni ni => InvalidEdit
      edit append ni hao => InvalidEdit
      edit truncate ni nin => InvalidEdit
      edit append nx nix => InvalidEdit
      edit append ni "ni\0" => InvalidEdit
      expect tail=ni sequence=0 operations=0
      edit append ni nih
      edit truncate nih n
      edit replace n hao
      edit truncate hao ""
      expect tail="" sequence=4 operations=4
    )"},

    {"LockOnSharedLetterKeysAndItsUndo", R"(
      trace keys=xian layout=2
      page P
      syllable P xian 0 4
      capture P
      syllables P 0
      lock P 0 xian XIAN'
      expect tail=XIAN' locks=0-5:xian sequence=1
      prospective A plain=西安 literal=西安
      evidence A keys=XIAN' typed=xian spans=0-5/0-4
      edit replace XIAN' xian
      expect tail=xian locks=- sequence=2
      page Q
      syllable Q xian 0 4
      capture Q
      syllables Q 0
      lock Q 0 xian XIAN'
      edit truncate XIAN' XIA
      expect locks=-
    )"},

    {"EditsKeepOrDropLocksByWhatRemains", R"(
      trace keys=xianxi layout=2
      page P
      syllable P xian 0 4
      capture P
      syllables P 0
      lock P 0 xianxi XIAN'xi
      edit append XIAN'xi XIAN'xia
      edit truncate XIAN'xia XIAN'x
      expect locks=0-5:xian
      edit replace XIAN'x XIAN'y
      expect locks=-
    )"},

    {"NestedLocksOnTheKeypadRestoreWhatTheyDisplaced", R"(
      trace keys=9426 layout=1
      page P
      syllable P xi 0 2
      capture P
      syllables P 0
      lock P 0 9426 xi'26
      expect locks=0-3:94
      page Q
      syllable Q xian 0 5
      capture Q
      syllables Q 0
      lock Q 0 xi'26 xian'
      expect locks=0-5:9426
      prospective A plain=先 literal=先
      evidence A keys=xian' typed=9426 spans=0-5/0-4
      edit replace xian' xi'26
      expect tail=xi'26 locks=0-3:94
      edit replace xi'26 9426
      expect tail=9426 locks=-
    )"},

    {"ATypedApostropheBecomesTheLocksOwn", R"(
      trace keys=64'426 layout=1
      page P
      syllable P ni 0 2
      capture P
      syllables P 0
      lock P 0 64'426 ni''426 => InvalidLock
      lock P 0 64'426 ni'426
      expect locks=0-3:64'
    )"},

    {"LockRefusals", R"(
      trace keys=nihao
      page Z
      syllable Z ni 0 2
      capture Z
      syllables Z 0 => WrongQuery
      lock Z 0 nihao ni'hao => InvalidLock

      trace keys=64426 layout=1
      page P
      syllable P ni 0 2
      syllable P Hao 2 5
      syllable P h'o 2 5
      syllable P hao 2 5
      capture P
      syllables P 9 => InvalidSyllable
      syllables P 0 0 => InvalidSyllable
      syllables P 0 1 2
      lock P 1 64426 64HAO' => InvalidLock
      lock P 2 64426 64H'O' => InvalidLock
      lock P 3 64426 64hao' => InvalidLock
      lock P 0 64426 ni426 => InvalidLock
      lock P 0 6442 ni'42 => InvalidLock
      syllables P
      lock P 0 64426 ni'426 => InvalidLock
      syllables P 0 3
      edit append 64426 644263
      edit truncate 644263 64426
      lock P 0 64426 ni'426 => InvalidLock
      syllables P 0
      lock P 0 64426 ni'426
      syllables P 3 => WrongQuery
    )"},

    {"SelectAndUndo", R"(
      trace keys=nihao context=我 limit=3
      page P
      row P native 你 n=2 path=你:ni
      row P native 你好 path=你好:ni'hao
      row P raw nihao
      capture P
      publication U P P:0 P:1 whole:5:k:你好 text:你好 P:2
      publication X P P:0
      publish U
      select X 0 ni => Unpublished
      select U 1 nihao => InvalidSelection
      select U 4 nihao => InvalidSelection
      select U 2 ni => InvalidSelection
      select U 3 ni => InvalidSelection
      select U 0 ni text=nihaO => InvalidSelection
      select U 0 nh => InvalidSelection
      select U 0 ni => 1
      expect tail=hao next=2 sequence=1 selections=1
      select U 0 ha => WrongContext
      undo 2 => InvalidUndo
      undo 1
      expect tail=nihao next=2 selections=0 sequence=2
      undo 1 => InvalidUndo
      select U 0 ni => 2
      page Q
      row Q native 哈 n=2
      capture Q
      publication V Q Q:0
      publish V
      select V 0 ha => 3
      expect tail=o
      undo 2 => InvalidUndo
      undo 3
      undo 3 => InvalidUndo
      undo 2
      expect tail=nihao next=4 selections=0 operations=6
    )"},

    {"CapturedPagesAreChecked", R"(
      trace keys=nihao
      page A demand=3
      row A native 你好
      capture A
      page B demand=3 more=yes
      row B native 你好
      capture B => InvalidPage
      page B1 demand=1 more=yes
      row B1 native 你好
      capture B1
      page C
      row C native 你 n=0
      capture C => InvalidPage
      page M keys=你好
      row M native 你 n=1
      capture M => InvalidPage
      page M3 keys=你好
      row M3 native 你 n=3
      capture M3
      page X
      row X native 你好 n=6
      capture X => InvalidPage
      page E
      row E native ""
      capture E => InvalidPage
      page N
      row N native 你好 s=nan
      capture N => InvalidPage
      page T
      row T overlay 你好 t=你|""
      capture T => InvalidPage
      page R
      row R raw nihao path=你好:ni'hao
      capture R => InvalidPage
      page O
      row O overlay 你好 path=你好:ni'hao
      capture O => InvalidPage
      page D
      row D native 你好 path=你好:ni'hao path_drift=1
      capture D => InvalidPage
      page D0
      row D0 native 你好 path=你好:ni'hao
      capture D0
      page S
      syllable S ni 2 2
      capture S => InvalidSyllable
      page S2
      syllable S2 "" 0 2
      capture S2 => InvalidSyllable
      page S3
      syllable S3 hao 2 6
      capture S3 => InvalidSyllable
      page S4 keys=你好
      syllable S4 ni 0 1
      capture S4 => InvalidSyllable
      page I identity=""
      capture I => InvalidPage
    )"},

    {"PublishedRowsAreChecked", R"(
      trace keys=nihao
      page P
      row P native 你好
      row P raw nihao
      row P overlay 你好 t=你|好
      capture P
      publication A P P:0 P:1 P:2 whole:5:k:你好 text:你 pair:l:你
      publication F P
      publication B P whole:4:k:你好 => InvalidRow
      publication E P whole:5:"":你好 => InvalidRow
      publication C P text:"" => InvalidRow
      publication D P pair:"":你 => InvalidRow
      publication G P P:3 => InvalidRow
      page K
      row K native 你好
      capture K
      publication J P K:0
      page Q revision=1
      row Q native 你好
      capture Q
      publication H P Q:0 => WrongQuery
      publication I Q Q:0
      publish I
    )"},

    {"NativeActionsCompareBySemanticIdentity", R"(
      trace keys=nihao
      page P
      row P native 你好 path=你好:ni'hao s=-1
      row P native 你好 s=-1
      capture P
      page Q
      row Q native 你好 path=你好:ni'hao s=-2
      row Q native 你好 s=-2
      row Q native 你好 p=ni'hao
      row Q native 你好 path=你:ni,好:hao
      capture Q
      page R revision=1
      row R native 你好 path=你好:ni'hao s=-1
      capture R
      same P:0 Q:0 => yes
      same P:1 Q:1 => yes
      same P:0 P:1 => no
      same P:1 Q:2 => no
      same P:0 Q:3 => no
      same P:0 R:0 => no
    )"},

    {"FinalActionsAndTheirConsumption", R"(
      trace keys=niha
      page P
      row P native 你哈 path=你:ni,哈:ha
      row P raw niha
      capture P
      publication U P P:0 P:1 whole:4:k:你哈 text:你哈
      edit append niha nihao
      publish U
      prospective A action=U:0 literal=你哈 => InvalidTerminal
      prospective B action=U:1 literal=niha => InvalidTerminal
      prospective C action=U:2 literal=你哈 gesture=4
      evidence C kind=1 native=none tokens=- default=no gesture=4
      prospective D action=U:3 literal=你哈
      evidence D kind=4 native=none tokens=-
      prospective E raw=nihao literal=nihao
      evidence E kind=2 native=none tokens=- keys=nihao
      prospective F finish literal="" => InvalidTerminal
      prospective G raw="" literal="" => InvalidTerminal

      trace keys=""
      prospective H raw=x literal=x => InvalidTerminal
      prospective I plain=你 literal=你
      prospective J finish literal="" => InvalidTerminal
    )"},

    {"GesturesTiedToRowKinds", R"(
      trace keys=nihao
      page P
      row P native 你好 path=你好:ni'hao
      row P raw nihao
      row P overlay 你好 t=你|好
      capture P
      publication U P P:0 P:1 whole:5:k:你好 P:2
      publish U
      prospective A gesture=3 action=U:0 literal=你好 => InvalidTerminal
      prospective B gesture=3 raw=nihao literal=nihao
      evidence B kind=2 gesture=3
      prospective C gesture=3 action=U:1 literal=nihao
      evidence C kind=2 tokens=- native=none
      prospective D gesture=4 action=U:1 literal=nihao => InvalidTerminal
      prospective E gesture=4 action=U:2 literal=你好
      prospective F gesture=6 action=U:0 literal=你好
      evidence F gesture=6 kind=0 default=yes native=你好/你好/ni'hao tokens=你好 selections=1 operations=1
      prospective G action=U:3 literal=你好
      evidence G kind=3 native=none tokens=你|好
    )"},

    {"TheHostMustInsertTheComposedText", R"(
      trace keys=nihao
      page P
      row P native 你好 path=你好:ni'hao
      capture P
      publication U P P:0
      publish U
      prospective A action=U:0 literal=你号 => HostTextMismatch
      prospective B action=U:0 literal=你好 logical=说你好 range=1:3
      prospective C action=U:0 literal=你好 logical=说你好 range=1:4 => HostTextMismatch
      prospective D action=U:0 literal=你好 logical=说你好 range=0:2 => HostTextMismatch
      prospective E action=U:0 literal=你好 logical=说你好 range=2:1 => HostTextMismatch
      prospective F action=U:0 literal=你好 logical="说你好\0" range=1:3 => HostTextMismatch
      prospective G plain=𠀀 literal=𠀀 logical=x𠀀y range=1:3
      prospective H plain=𠀀 literal=𠀀 logical=x𠀀y range=1:2 => HostTextMismatch
      prospective I plain=你 literal=你 logical=你 range=0:2 => HostTextMismatch
    )"},

    {"TheFirstProposalForTheUnchangedInputIsTheDefault", R"(
      trace keys=xian layout=2
      page P
      row P native 先 path=先:xian
      row P native 西安 path=西:xi,安:an
      syllable P xian 0 4
      capture P
      publication U P P:0 P:1
      publish U
      prospective A action=U:0 literal=先
      evidence A default=yes native=先/先/xian keys=xian typed=xian spans=-
      prospective B action=U:1 literal=西安
      evidence B default=no native=西安/西安/xi'an
      syllables P 0
      lock P 0 xian XIAN'
      page Q
      row Q native 先 path=先:xian
      capture Q
      publication V Q Q:0
      publish V
      prospective C action=V:0 literal=先
      evidence C default=no keys=XIAN' typed=xian spans=0-5/0-4
    )"},

    {"ARawSelectionLeavesNoNativeWord", R"(
      trace keys=nihao
      page P
      row P raw ni n=2
      capture P
      publication U P P:0
      publish U
      select U 0 ni => 1
      page Q
      row Q native 好 path=好:hao
      row Q raw hao
      capture Q
      publication V Q Q:0 Q:1
      publish V
      prospective A action=V:0 literal=ni好
      evidence A native=none tokens=ni|好 selections=2 operations=2 default=no
      prospective B action=V:1 literal=nihao
      evidence B native=none tokens=ni|hao kind=2
      accept A => accepted
    )"},

    {"SelectionsComposeTheNativeWord", R"(
      trace keys=woaini context=他 limit=2 tokens=说
      page P
      row P native 我 n=2 path=我:wo
      row P native 我爱 n=4 path=我:wo,爱:ai
      syllable P wo 0 2
      capture P
      publication U P P:0 P:1
      publish U
      select U 1 woai => 1
      expect tail=ni
      page Old context=他
      capture Old
      publication O Old
      publish O => WrongContext
      page Q
      row Q native 你 path=你:ni
      capture Q
      publication V Q Q:0
      publish V
      select V 0 ni => InvalidSelection
      prospective A finish literal=我爱 => InvalidTerminal
      prospective B action=V:0 literal=我爱你
      evidence B native=我爱你/我爱你/wo'ai'ni tokens=我爱|你 keys=woaini typed=woaini selections=2 operations=2 default=no kind=0
      edit truncate ni ""
      prospective C finish literal=我爱
      evidence C native=我爱/我爱/wo'ai tokens=我爱 kind=0 keys=woai selections=1 operations=2
      accept B => StaleProspective
      accept C command=7 revision=2 => accepted
    )"},

    {"AcceptanceSealsTheTraceAndAReplayIsRefused", R"(
      trace keys=ni
      page P
      row P native 你
      syllable P ni 0 2
      capture P
      publication U P P:0
      publish U
      prospective A plain=你 literal=你
      edit append ni nih
      accept A => StaleProspective
      prospective B plain=你 literal=你
      prospective B2 plain=妮 literal=妮
      accept B learn=no => open
      expect accepted=no
      accept B identity=m:writer => WrongAuthority
      accept B generation=1 => WrongAuthority
      accept B recall=4 => WrongAuthority
      accept B revision=5 command=3 => accepted
      expect accepted=yes
      accept B => AlreadyAccepted
      accept B2 => AlreadyAccepted
      accept B learn=no => AlreadyAccepted
      prospective C plain=你 literal=你 => AlreadyAccepted
      publish U => AlreadyAccepted
      syllables P 0 => AlreadyAccepted
      edit append nih niha => AlreadyAccepted
      select U 0 ni => AlreadyAccepted
      undo 1 => AlreadyAccepted
      lock P 0 ni ni' => AlreadyAccepted
    )"},

    {"AProspectiveOfAnotherTraceIsStale", R"(
      trace keys=ni
      prospective A plain=你 literal=你
      trace keys=ni
      accept A => StaleProspective
    )"},
};

// GoogleTest finds this function by argument-dependent lookup, so it has to stay in the same
// namespace as Script. Without it a parameter is printed as its raw bytes, here two pointers,
// which tell a reader nothing and can change from run to run.
void PrintTo(const Script& script, std::ostream* out) { *out << script.name; }

// Empty because the tests share no state. Each call of run_trace_script begins without a trace or
// any named page, so names such as P and U can recur in many scripts and the tests can run in any
// order.
class TraceScript : public ::testing::TestWithParam<Script> {};

// Besides the written outcomes, scripts use `expect` lines to show what a step left behind. In
// EditsMustFitTheTail seven edits are refused and the sequence and operation counts are still 0;
// the four accepted edits after them bring both to 4. Locks are written as start-end:typed, so
// after `lock P 0 xian XIAN'` the text 0-5:xian says that the five keys XIAN' stand for the four
// typed keys xian.
TEST_P(TraceScript, HoldsLineByLine) {
  // ADD_FAILURE does not leave the test, so one run reports all the differences found in a script
  // rather than the first alone. The returned vector is a temporary that the range-based loop
  // keeps alive until it ends.
  for (const std::string& failure : testing::run_trace_script(GetParam().text)) ADD_FAILURE() << failure;
}

// Gives one test per script, for instance ChoiceTrace/TraceScript.HoldsLineByLine/Configuration,
// which can be passed as a filter to run that script by itself. ValuesIn copies the entries, which
// is enough here because their pointers refer to string literals that live as long as the program.
INSTANTIATE_TEST_SUITE_P(ChoiceTrace, TraceScript, ::testing::ValuesIn(kScripts),
                         [](const ::testing::TestParamInfo<Script>& info) {
                           // Without a name generator the tests would be numbered by position, and
                           // a script added in the middle would rename all those after it.
                           return std::string(info.param.name);
                         });

// A trace follows a tail up to the keys the analysis decodes on its layout
// and no further: longer keys are refused at the start and by an edit, which
// leaves the trace as it was.
TEST(ChoiceTrace, FollowsNoTailLongerThanTheAnalysisDecodes) {
  // A layout with the longest tail it allows. Every case goes through the lengths around its
  // limit: layout 1, with a limit of 64, is refused at creation with 65 keys, starts with 63,
  // grows to 64 by an edit, and is then refused 65 again.
  struct Case {
    std::uint32_t layout;
    // The greatest length that is still accepted, not the first one refused. The keys used here
    // are one byte each, so keys and bytes agree.
    std::size_t decoded;
    // Repeated to fill the whole tail. Layout 1 gets a digit, like the keypad scripts with
    // keys=9426, and the other two get a letter.
    char key;
  };
  // The limits are spelled out as numbers instead of being taken from the engine, so a changed
  // limit fails here and has to be changed knowingly.
  for (const Case& c : {Case{0, 256, 'a'}, Case{1, 64, '2'}, Case{2, 128, 'a'}}) {
    // Adds the layout to a failure message, since the three cases run through the same assertion
    // lines.
    SCOPED_TRACE(c.layout);
    TraceConfig config;
    // Needed for the length check to mean anything: an empty identity is refused with
    // kWrongContext too, as the Configuration script shows, so without this line the first
    // expectation would hold for the wrong reason.
    config.authority = EngineStamp{"n:writer"};
    config.query.layout = c.layout;
    config.context_limit = 2;
    // One key too many, which makes 257, 65 and 129 keys for the three cases.
    config.query.keys = std::string(c.decoded + 1, c.key);
    EXPECT_EQ(ChoiceTrace::create(config).error(), ChoiceEventError::kWrongContext);
    // One key short, so that the append below lands exactly on the limit.
    config.query.keys = std::string(c.decoded - 1, c.key);
    auto trace = ChoiceTrace::create(config);
    // Ends the test on failure, because the lines below dereference the trace.
    ASSERT_TRUE(trace);
    const std::string full(c.decoded, c.key);
    // Shows that the limit itself is allowed, which the refusal of a longer tail does not prove.
    // The keys of the configuration serve as the old text because they are still the present tail;
    // on layout 0 this goes from 255 to 256 letters.
    ASSERT_TRUE(trace->edit_tail(EditKind::kAppend, config.query.keys, full));
    const std::string longer = full + c.key;
    // Apart from its length this append is well formed: full is the present tail and longer
    // extends it by one key. The refusal can thus be put down to the limit. At creation the same
    // excess is reported as kWrongContext, here as kInvalidEdit.
    EXPECT_EQ(trace->edit_tail(EditKind::kAppend, full, longer).error(), ChoiceEventError::kInvalidEdit);
    EXPECT_EQ(trace->edit_tail(EditKind::kReplace, full, longer).error(), ChoiceEventError::kInvalidEdit);
    EXPECT_EQ(trace->text(), full);
    // Counts just the accepted append. If a refused edit were recorded, the count would be 2 or 3
    // although the text had stayed the same.
    EXPECT_EQ(trace->operations().size(), 1u);
  }
}

// The scripts above are only as good as the runner's checks.
TEST(TraceScriptRunner, ReportsEveryLineThatDiffers) {
  const std::vector<std::string> failures = testing::run_trace_script(R"(
    trace keys=ni
    edit append ni nih => InvalidEdit
    expect tail=ni
    edit append nih nihao
  )");
  // Has to stop the test when the count is wrong, because the two lines below index into the
  // vector.
  ASSERT_EQ(failures.size(), 2u);
  // Compares the whole message: line number, the script line without its indentation, what was
  // checked, and both values. A change to the wording in the runner has to be made here as well.
  EXPECT_EQ(failures[0], "line 3: edit append ni nih => InvalidEdit: outcome expected InvalidEdit, got ok");
  EXPECT_EQ(failures[1], "line 4: expect tail=ni: tail expected ni, got nih");
}

}  // namespace
}  // namespace ime::choice_event
