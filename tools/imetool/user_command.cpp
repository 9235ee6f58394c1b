// imetool user learn FILE WORD... | show FILE | export FILE OTHER |
// import [--merge] FILE OTHER: works on one user-model file named
// <code>_user.json, through the same snapshot, learning and staged writes as
// the engine.

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>

#include "command.h"
#include "text/json/json_dump.h"
#include "user/user_model/user_model.h"

namespace imetool {
namespace {

namespace fs = std::filesystem;
using ime::user_model::ModelSaveOutcome;
using ime::user_model::UserModel;
using ime::user_model::WriterPurpose;

// Runs one of four actions on a user-model file: run_user takes off the action word and hands the
// remaining arguments to the matching function. Each action gets its model from open_model, which
// reads the language code out of the file name. Learn and import change the model file through the
// model's own publishing calls and pass the outcome to report. Export writes a different file in
// three steps, prepare, commit and finish_durability, and show only prints.
constexpr std::string_view kSuffix = "_user.json";

ime::Result<UserModel> open_model(const std::string& file) {
  const std::string name = fs::path(file).filename().string();
  // The code in front of the suffix must not be empty, so "_user.json" alone is refused while
  // "dir/de_user.json" gives the code "de". Only the last path component is looked at.
  if (name.size() <= kSuffix.size() || !name.ends_with(kSuffix))
    return ime::fail(file + ": a user-model file is named <code>_user.json");
  return UserModel::create(name.substr(0, name.size() - kSuffix.size()), fs::path(file), std::nullopt, false,
                           false);
}

// Turns a save outcome into a message and an exit status. A write that was committed but not
// confirmed durable still counts as success, and only kFailed gets past the switch to fail. The
// unconfirmed and failed kinds must carry an error, since its message is read without a test.
int report(const std::string& file, const ModelSaveOutcome& outcome) {
  switch (outcome.kind) {
    case ModelSaveOutcome::Kind::kSkipped:
      std::cout << file << ": nothing written\n";
      return 0;
    case ModelSaveOutcome::Kind::kDurable:
      std::cout << file << ": written\n";
      return 0;
    case ModelSaveOutcome::Kind::kCommittedUnconfirmed:
      std::cout << file << ": written, not confirmed durable: " << outcome.error->message << '\n';
      return 0;
    case ModelSaveOutcome::Kind::kFailed:
      break;
  }
  return fail("user: " + file + ": " + outcome.error->message);
}

int learn(const std::vector<std::string>& args) {
  if (args.size() < 2) return fail("user learn: FILE and at least one WORD needed");
  auto model = open_model(args[0]);
  if (!model) return fail("user: " + model.error().message);
  // The words are learned into a copy while the opened model stays as it was loaded;
  // publish_candidate is then called on the opened model and receives the changed copy.
  UserModel candidate = *model;
  // All words go into one call in command-line order, not one call per word.
  candidate.learn({args.begin() + 1, args.end()}, 1.0);
  return report(args[0], model->publish_candidate(std::move(candidate), WriterPurpose::kAutomaticLearning));
}

int show(const std::vector<std::string>& args) {
  if (args.size() != 1) return fail("user show: one FILE needed");
  auto opened = open_model(args[0]);
  if (!opened) return fail("user: " + opened.error().message);
  const auto& model = opened->model();
  std::vector<std::pair<std::string, double>> words;
  // Keys are replaced by their shown forms here, so both the sorting and the printed lines use
  // those forms.
  for (const auto& [key, count] : model.uni) words.emplace_back(model.shown_form(key), count);
  // Highest count first and equal counts by form, which makes the output independent of the
  // container's order: a 2, b 5, c 2 prints as b, a, c.
  std::sort(words.begin(), words.end(), [](const auto& a, const auto& b) {
    return a.second != b.second ? a.second > b.second : a.first < b.first;
  });
  std::vector<std::pair<std::string, double>> pairs(model.personal_pairs.flat().begin(),
                                                    model.personal_pairs.flat().end());
  std::sort(pairs.begin(), pairs.end());
  std::cout << "lang " << model.lang << "\nn " << ime::json::dump_num(model.n) << "\nrevision "
            << model.choice.model_revision << "\nwords " << words.size() << "\npairs " << pairs.size()
            << "\nzh_words " << model.zh_words.entries().size() << '\n';
  for (const auto& [form, count] : words)
    std::cout << "word\t" << form << '\t' << ime::json::dump_num(count) << '\n';
  for (auto [key, count] : pairs) {
    // The loop takes each pair by value because the key is edited here. The 0x1f separator inside
    // a key becomes a tab, so the parts of a pair print as columns of their own.
    std::replace(key.begin(), key.end(), '\x1f', '\t');
    std::cout << "pair\t" << key << '\t' << ime::json::dump_num(count) << '\n';
  }
  return 0;
}

int export_words(const std::vector<std::string>& args) {
  if (args.size() != 2) return fail("user export: FILE and OTHER needed");
  std::error_code error;
  // equivalent compares the files and not the spelling of the paths, so a link or a relative path
  // to the model is caught too. With an error code it returns false when OTHER does not exist yet,
  // which lets a new file through.
  if (fs::equivalent(args[0], args[1], error)) return fail("user export: OTHER must not be the model file");
  auto model = open_model(args[0]);
  if (!model) return fail("user: " + model.error().message);
  auto write = ime::model_storage::PreparedModelWrite::prepare(args[1], model->export_text());
  if (!write) return fail("user export: " + args[1] + ": " + write.error().message());
  auto committed = std::move(*write).commit();
  if (!committed) return fail("user export: " + args[1] + ": " + committed.error().message());
  // The new content is already committed at this point, so a failure here is only mentioned and
  // the status stays 0.
  if (auto durable = std::move(*committed).finish_durability(); !durable)
    std::cout << args[1] << ": written, not confirmed durable: " << durable.error().message() << '\n';
  return 0;
}

int import_snapshot(const std::vector<std::string>& args) {
  const bool merge = !args.empty() && args[0] == "--merge";
  // With --merge in front, three arguments are needed and both file positions move up by one; the
  // flag is not recognised in any other place.
  if (args.size() != (merge ? 3u : 2u)) return fail("user import: [--merge] FILE OTHER needed");
  const std::string& file = args[merge ? 1 : 0];
  const std::string& other = args[merge ? 2 : 1];
  std::ifstream in(other, std::ios::binary);
  std::ostringstream text;
  // An empty OTHER sets the fail state on text and not on in, so it passes the next check and
  // reaches the import as an empty string.
  if (in) text << in.rdbuf();
  // A stream can fail without setting errno, and EIO then stands in so that the message does not
  // report success.
  if (!in || in.bad()) return fail("user import: " + other + ": " + std::strerror(errno ? errno : EIO));
  auto model = open_model(file);
  if (!model) return fail("user: " + model.error().message);
  return report(file, model->import_snapshot_commit(text.str(), merge));
}

int run_user(const std::vector<std::string>& args) {
  if (args.empty()) return fail("user: learn, show, export or import expected");
  const std::vector<std::string> rest(args.begin() + 1, args.end());
  if (args[0] == "learn") return learn(rest);
  if (args[0] == "show") return show(rest);
  if (args[0] == "export") return export_words(rest);
  if (args[0] == "import") return import_snapshot(rest);
  return fail("user: unknown action " + args[0]);
}

const Registration kRegistration{
    {"user", "user learn FILE WORD... | show FILE | export FILE OTHER | import [--merge] FILE OTHER",
     run_user}};

}  // namespace
}  // namespace imetool
