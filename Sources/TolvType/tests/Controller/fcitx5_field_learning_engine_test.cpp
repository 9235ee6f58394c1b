// The controller before fields of fcitx5, on the Chinese engine of the
// language folder the build made: a pick is learned once it is in the
// field, also where the focus leaves the field before the field reports it,
// and as the field reports it, before its keys come again there.
#include <chrono>
#include <thread>

#include <gtest/gtest.h>
#include <QString>

#include "Platform/InputMethod/fcitx5/fcitx5_context_client.h"
#include "TolvCore/Registry/engine_registry.h"
#include "TolvCore/Session/input_session.h"
#include "TolvType/tests/Controller/controller_fixture.h"

namespace tolv::app::testing {
namespace {

namespace fs = std::filesystem;
using platform::Fcitx5ContextClient;
using platform::InputMethodServer;

const fs::path kLangdata = TOLV_TEST_LANGDATA;

// The key of the digit 2, which picks the second row.
constexpr std::uint16_t kDigit2 = 19;

class Fcitx5FieldLearningTest : public ControllerTest {
 protected:
  void SetUp() override {
    ControllerTest::SetUp();
    if (!fs::exists(kLangdata / "zh")) GTEST_SKIP() << "the Chinese language folder was not built";
    const auto pack = packs() / "zh";
    fs::create_directories(pack);
    for (const auto& entry : fs::directory_iterator(kLangdata / "zh"))
      fs::create_symlink(entry.path(), pack / entry.path().filename());
    settings->setInputLanguage(core::Language::zh);
    queue.runPending();
  }

  // A field of fcitx5 that has the focus, empty; one whose application
  // reported no text is taken as empty, as the host takes it.
  std::pair<std::shared_ptr<Fcitx5ContextClient>, InputMethodServer::ConnectionId> focusedField(
      bool reported = true) {
    auto client = std::make_shared<Fcitx5ContextClient>(nullptr);
    if (reported) {
      client->mirror().setSurrounding(u"", 0, 0);
    } else {
      client->mirror().assumeEmptySurrounding();
    }
    lastMade = nullptr;
    const auto id = server->connect(client);
    controllers[id] = lastMade;
    server->activate(id);
    return {client, id};
  }

  // The rows for `letters` typed into the field.
  std::vector<std::string> rowsFor(InputMethodServer::ConnectionId id, std::string_view letters) {
    type(id, letters);
    auto& session = controller(id).session();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (session.pendingQuery() != nullptr && std::chrono::steady_clock::now() < deadline) {
      queue.runPending();
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    queue.runPending();
    std::vector<std::string> rows;
    for (const auto& candidate : session.candidates()) rows.push_back(candidate.word);
    return rows;
  }
};

TEST_F(Fcitx5FieldLearningTest, APickIsLearnedOnceInTheFieldAlsoWhereTheFocusLeavesBeforeTheFieldReportsIt) {
  enum class Then { fieldReports, focusLeavesAllApplied, focusLeavesUpdateOnItsWay };
  struct Case {
    const char* name;
    bool reported;  // the application reported the empty field's text
    Then then;
    bool learned;
  };
  const Case cases[] = {
      {"the field reports the pick", true, Then::fieldReports, true},
      {"the focus leaves, every update applied", true, Then::focusLeavesAllApplied, true},
      // Qt's module reports nothing of an empty field.
      {"a field that never reported, every update applied", false, Then::focusLeavesAllApplied, true},
      // Nothing tells that the field got the pick.
      {"the focus leaves, an update on its way", true, Then::focusLeavesUpdateOnItsWay, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto [field, id] = focusedField(c.reported);
    const auto before = rowsFor(id, "nihao");
    ASSERT_GE(before.size(), 2u);
    const auto picked = before[1];
    server->handle(id, key(kDigit2, "2"));
    ASSERT_EQ(field->takeUpdates().back().text, picked) << "the pick goes to the field";
    if (c.then == Then::fieldReports) {
      const auto text = QString::fromStdString(picked).toStdU16String();
      field->mirror().setSurrounding(text, static_cast<std::int64_t>(text.size()),
                                     static_cast<std::int64_t>(text.size()));
    }
    // The focus leaves, as a click elsewhere or the window's closing does.
    field->preeditTakenByHost();
    if (c.then == Then::focusLeavesAllApplied) field->updatesApplied();
    server->deactivate(id);
    server->disconnect(id);

    auto [next, nextId] = focusedField();
    const auto rows = rowsFor(nextId, "nihao");
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(rows.front() == picked, c.learned) << "first: " << rows.front() << ", picked: " << picked;
    server->deactivate(nextId);
    server->disconnect(nextId);
  }
}

// The field's report of the pick confirms it: typed again at once right
// after it, its keys give it first. Confirmed only at the next key, the
// learning came after that key's candidates.
TEST_F(Fcitx5FieldLearningTest, APickTheFieldReportedComesFirstTypedAgainRightAfterIt) {
  auto [field, id] = focusedField();
  const auto before = rowsFor(id, "yi");
  ASSERT_GE(before.size(), 2u);
  const auto picked = before[1];
  server->handle(id, key(kDigit2, "2"));
  ASSERT_EQ(field->takeUpdates().back().text, picked) << "the pick goes to the field";
  const auto text = QString::fromStdString(picked).toStdU16String();
  field->mirror().setSurrounding(text, static_cast<std::int64_t>(text.size()),
                                 static_cast<std::int64_t>(text.size()));
  server->textReported(id);
  registry->saveAll();  // the writer has applied what was learned

  const auto rows = rowsFor(id, "yi");
  ASSERT_FALSE(rows.empty());
  EXPECT_EQ(rows.front(), picked);
  server->deactivate(id);
  server->disconnect(id);
}

}  // namespace
}  // namespace tolv::app::testing
