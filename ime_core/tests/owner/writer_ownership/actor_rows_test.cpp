/*
 * Checks which changes to a table of signed rows a local writer may make, and how names for new
 * writers are drawn. The first test passes pairs of tables to validate_local_update and compares
 * the refusal message, with an empty message standing for acceptance. The second mints a writer
 * for the fixture's installation, commits a row under it in the fixture's model, and mints again
 * against that changed model.
 */
#include "owner/writer_ownership/actor_rows.h"

#include <limits>
#include <set>

#include <gtest/gtest.h>

#include "owner/owner_fixture.h"

namespace ime::writer_ownership {
namespace {

using signed_choice::ActorRecord;
using signed_choice::Dyadic;
using signed_choice::Feature;

// A row at this revision has no next one, so the update that keeps it as it is passes and a
// changed weight gets the message for an exhausted revision.
constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();

ActorRecord row(const std::string& writer, std::uint64_t revision, double weight = 1) {
  return {writer, revision, {{Feature::word("w"), Dyadic::from_f64(weight)}}};
}

// Each row is keyed by the writer inside it; emplace would keep the first of two rows with one
// writer.
ActorRows rows(std::initializer_list<ActorRecord> records) {
  ActorRows table;
  for (const ActorRecord& record : records) table.emplace(record.writer, record);
  return table;
}

TEST(ValidateLocalUpdate, LetsOnlyTheOwnRowStayOrAdvanceOnce) {
  const std::string retain = "local actor must retain its row or advance exactly once";
  struct Case {
    const char* name;
    ActorRows before;
    ActorRows after;
    std::string message;  // empty: accepted
  };
  // The local writer is "me" in each case. From revision 4, revision 5 may carry a new weight, 6
  // skips a step, and 4 again with weight 2 instead of 1 changes a published revision in place.
  const Case cases[] = {
      {"no rows", {}, {}, ""},
      {"first row at revision 1", {}, rows({row("me", 1)}), ""},
      {"first row at revision 2", {}, rows({row("me", 2)}), retain},
      {"row kept", rows({row("me", 4)}), rows({row("me", 4)}), ""},
      {"row advanced once", rows({row("me", 4)}), rows({row("me", 5, 2)}), ""},
      {"row advanced twice", rows({row("me", 4)}), rows({row("me", 6)}), retain},
      {"row changed in place", rows({row("me", 4)}), rows({row("me", 4, 2)}), retain},
      {"row removed", rows({row("me", 4)}), {}, retain},
      {"exhausted row kept", rows({row("me", kMax)}), rows({row("me", kMax)}), ""},
      {"exhausted row changed", rows({row("me", kMax)}), rows({row("me", kMax, 2)}),
       "local writer revision exhausted"},
      {"other row kept", rows({row("you", 3)}), rows({row("you", 3), row("me", 1)}), ""},
      {"other row changed", rows({row("you", 3)}), rows({row("you", 4)}),
       "local update changed a read-only actor"},
      {"other row added", {}, rows({row("you", 1)}), "local update changed a read-only actor"},
      {"other row removed", rows({row("you", 1)}), {}, "local update changed a read-only actor"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const IoStatus status = validate_local_update(c.before, c.after, "me");
    EXPECT_EQ(status.ok() ? "" : status.error().message(), c.message);
  }
}

TEST(MintWriter, NamesThisInstallationAndAvoidsKnownWriters) {
  testing::OwnerFolder folder;
  user_model::UserModel model = folder.model();
  const auto writer = mint_writer(folder.installation(), model);
  ASSERT_TRUE(writer.ok());
  // After "w1:", the installation's digits and a colon, the rest of the name has to read as a
  // digest too.
  const std::string prefix = "w1:" + to_hex(folder.installation().id) + ":";
  ASSERT_TRUE(writer->starts_with(prefix));
  EXPECT_TRUE(digest_from_hex(writer->substr(prefix.size())));

  auto& state = model.choice_mut().signed_state;
  ASSERT_TRUE(state.commit_local(*writer, state.frontier(), {{Feature::word("w"), 0.5}}).ok());
  EXPECT_EQ(actor_rows(model).size(), 1u);
  EXPECT_EQ(actor_rows(model).at(*writer).revision, 1u);
  std::set<std::string> minted;
  // The model does not change between these calls, so the 16 different names come from the draw
  // itself and not from rows added meanwhile.
  for (int i = 0; i < 16; ++i) minted.insert(*mint_writer(folder.installation(), model));
  EXPECT_EQ(minted.size(), 16u);
  EXPECT_FALSE(minted.contains(*writer));
}

}  // namespace
}  // namespace ime::writer_ownership
