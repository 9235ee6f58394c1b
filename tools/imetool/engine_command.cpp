// imetool engine [--no-checksum] [--write-caches] LANG|DIR/CODE.imlx STEP...:
// opens an engine through the C interface, as the host does, and runs the
// steps on it in order, printing what each did. A step that fails stops the
// run with its message. Word lists are one argument with the words
// separated by spaces.
//
// imetool version: the engine's version and build identity.

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "command.h"
#include "ime_core.h"
#include "language_path.h"

namespace imetool {
namespace {

constexpr const char* kEngineUsage =
    "engine [--no-checksum] [--write-caches] LANG|DIR/CODE.imlx STEP...   open an engine through the C "
    "interface and run steps on it:\n"
    "      recall MASK | cache-gamma X | phrase-in-complete 0|1   runtime settings\n"
    "      load TABLE FILE   TABLE: blocklist keymap suffix_table translit phrase_code suffix_translit\n"
    "                        suffix_chain phrase_wl merge stem_bigram num_bigram\n"
    "      overlay ID FILE | prepare ID LANG FILE (parsed apart, then taken) | unload ID | overlays\n"
    "      learn WORDS CONTEXT | commit WORDS CONTEXT ZH_TEXT ZH_READING | compose ZH_TEXT ZH_READING\n"
    "      attach LANG MODEL|- BLOCKLIST|- FOLD_CASE(0|1) | save | reset | unlearn WORDS | incognito 0|1\n"
    "      snapshot FILE|- | restore FILE | validate LANG FILE | import FILE MERGE(0|1) | export FILE|-\n"
    "      (WORDS and CONTEXT: words separated by spaces, \"\" for none)";

struct EngineFree {
  void operator()(ImeEngine* engine) const { ime_engine_free(engine); }
};
using EnginePtr = std::unique_ptr<ImeEngine, EngineFree>;

struct StringFree {
  void operator()(char* text) const { ime_free_string(text); }
};
using EngineText = std::unique_ptr<char, StringFree>;

using Args = std::vector<std::string>;

// How a change that is in place but not confirmed durable is reported.
constexpr std::string_view kUnconfirmed = "用户模型已提交，目录耐久性未确认: ";

// A step failed: its message is already printed.
struct StepFailed {};

std::string last_error_or(const std::string& fallback) {
  const char* message = ime_last_error();
  return message == nullptr ? fallback : message;
}

[[noreturn]] void step_failed(const std::string& step, const std::string& message) {
  fail("engine " + step + ": " + message);
  throw StepFailed{};
}

// Words separated by spaces, as the engine's U+001F-separated list.
std::string word_list(const std::string& words) {
  std::string list;
  std::istringstream in(words);
  for (std::string word; in >> word;) {
    if (!list.empty()) list += '\x1F';
    list += word;
  }
  return list;
}

const char* optional_path(const std::string& arg) { return arg == "-" ? nullptr : arg.c_str(); }

bool flag_argument(const std::string& step, const std::string& arg) {
  if (arg != "0" && arg != "1") step_failed(step, "0 or 1 expected, got '" + arg + "'");
  return arg == "1";
}

std::string read_file(const std::string& step, const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  if (in) text << in.rdbuf();
  if (!in || in.bad()) step_failed(step, path + ": " + std::strerror(errno ? errno : EIO));
  return text.str();
}

void write_text(const std::string& step, const std::string& path, const char* text) {
  if (path == "-") {
    std::cout << text << '\n';
    return;
  }
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
  if (!out.flush()) step_failed(step, path + ": cannot write");
  std::cout << step << ": " << path << '\n';
}

// After a call that succeeded, a recorded message is a warning.
void report_success(const std::string& step, const std::string& what) {
  std::cout << step << ": " << what << '\n';
  if (const char* warning = ime_last_error()) std::cout << "warning: " << warning << '\n';
}

using TableLoader = void (*)(ImeEngine*, const char*);

const std::map<std::string, TableLoader>& table_loaders() {
  static const std::map<std::string, TableLoader> loaders = {
      {"blocklist", ime_engine_load_blocklist},
      {"keymap", ime_engine_load_keymap},
      {"suffix_table", ime_engine_load_suffix_table},
      {"translit", ime_engine_load_translit},
      {"phrase_code", ime_engine_load_phrase_code},
      {"suffix_translit", ime_engine_load_suffix_translit},
      {"suffix_chain", ime_engine_load_suffix_chain},
      {"phrase_wl", ime_engine_load_phrase_wl},
      {"merge", ime_engine_load_merge},
      {"stem_bigram", ime_engine_load_stem_bigram},
      {"num_bigram", ime_engine_load_num_bigram},
  };
  return loaders;
}

struct Step {
  std::size_t arity;
  std::function<void(ImeEngine*, const Args&)> run;
};

// Each step with the number of arguments it takes; `run` gets exactly those.
const std::map<std::string, Step>& steps() {
  static const std::map<std::string, Step> all = {
      {"recall",
       {1,
        [](ImeEngine* e, const Args& a) {
          char* end = nullptr;
          const unsigned long mask = std::strtoul(a[0].c_str(), &end, 0);
          if (a[0].empty() || *end != '\0') step_failed("recall", "a mask such as 0x3ff expected");
          ime_engine_set_recall_flags(e, static_cast<std::uint32_t>(mask));
          std::cout << "recall: 0x" << std::hex << ime_engine_get_recall_flags(e) << std::dec << '\n';
        }}},
      {"cache-gamma",
       {1,
        [](ImeEngine* e, const Args& a) {
          char* end = nullptr;
          const double gamma = std::strtod(a[0].c_str(), &end);
          if (a[0].empty() || *end != '\0') step_failed("cache-gamma", "a number expected");
          ime_engine_set_cache_gamma(e, gamma);
          std::cout << "cache-gamma: set\n";
        }}},
      {"phrase-in-complete",
       {1,
        [](ImeEngine* e, const Args& a) {
          ime_engine_set_phrase_in_complete(e, flag_argument("phrase-in-complete", a[0]) ? 1 : 0);
          std::cout << "phrase-in-complete: " << a[0] << '\n';
        }}},
      {"load",
       {2,
        [](ImeEngine* e, const Args& a) {
          const auto loader = table_loaders().find(a[0]);
          if (loader == table_loaders().end()) step_failed("load", "no table named '" + a[0] + "'");
          loader->second(e, a[1].c_str());
          if (const char* error = ime_last_error()) step_failed("load " + a[0], error);
          std::cout << "load " << a[0] << ": " << a[1] << '\n';
        }}},
      {"overlay",
       {2,
        [](ImeEngine* e, const Args& a) {
          const std::string text = read_file("overlay", a[1]);
          const int64_t loaded = ime_engine_load_overlay(e, a[0].c_str(), text.data(), text.size());
          if (loaded < 0) step_failed("overlay", a[1] + ": not UTF-8 text");
          std::cout << "overlay " << a[0] << ": " << loaded << " entries\n";
        }}},
      {"prepare",
       {3,
        [](ImeEngine* e, const Args& a) {
          const std::string text = read_file("prepare", a[2]);
          ImePreparedOverlay* prepared =
              ime_overlay_prepare(a[0].c_str(), a[1].c_str(), text.data(), text.size(), nullptr);
          if (prepared == nullptr) step_failed("prepare", a[2] + ": not UTF-8 text");
          std::cout << "prepare " << a[0] << ": " << ime_engine_take_overlay(e, prepared) << " entries\n";
        }}},
      {"unload",
       {1,
        [](ImeEngine* e, const Args& a) {
          std::cout << "unload " << a[0] << ": "
                    << (ime_engine_unload_overlay(e, a[0].c_str()) ? "removed" : "not installed") << '\n';
        }}},
      {"overlays",
       {0, [](ImeEngine* e,
              const Args&) { std::cout << "overlays: " << ime_engine_overlay_count(e) << " entries\n"; }}},
      {"learn",
       {2,
        [](ImeEngine* e, const Args& a) {
          ime_learn_incremental(e, word_list(a[0]).c_str(), word_list(a[1]).c_str());
          std::cout << "learn: ok\n";
        }}},
      {"commit",
       {4,
        [](ImeEngine* e, const Args& a) {
          const int learned = ime_learn_committed(e, word_list(a[0]).c_str(), word_list(a[1]).c_str(),
                                                  a[2].c_str(), a[3].c_str());
          if (learned < 0) step_failed("commit", last_error_or("failed"));
          std::cout << "commit: composition " << (learned == 1 ? "learned" : "not learned") << '\n';
        }}},
      {"compose",
       {2,
        [](ImeEngine* e, const Args& a) {
          const int learned = ime_zh_learn_composition(e, a[0].c_str(), a[1].c_str());
          std::cout << "compose: " << (learned == 1 ? "learned" : "not learned") << '\n';
        }}},
      {"attach",
       {4,
        [](ImeEngine* e, const Args& a) {
          const bool fold = flag_argument("attach", a[3]);
          if (ime_user_attach(e, a[0].c_str(), optional_path(a[1]), optional_path(a[2]), fold ? 1 : 0) != 0)
            step_failed("attach", last_error_or("failed"));
          std::cout << "attach: ok\n";
        }}},
      {"save",
       {0,
        [](ImeEngine* e, const Args&) {
          if (ime_user_save(e) != 0) step_failed("save", last_error_or("no user model attached"));
          report_success("save", "ok");
        }}},
      {"reset",
       {0,
        [](ImeEngine* e, const Args&) {
          ime_user_reset(e);
          // The reset clears the last error first, so any message but the
          // durability warning is its failure.
          const std::string message = last_error_or("");
          if (!message.empty() && !message.starts_with(kUnconfirmed)) step_failed("reset", message);
          report_success("reset", "ok");
        }}},
      {"unlearn",
       {1,
        [](ImeEngine* e, const Args& a) {
          ime_user_unlearn(e, word_list(a[0]).c_str());
          std::cout << "unlearn: ok\n";
        }}},
      {"incognito",
       {1,
        [](ImeEngine* e, const Args& a) {
          ime_user_set_incognito(e, flag_argument("incognito", a[0]) ? 1 : 0);
          std::cout << "incognito: " << a[0] << '\n';
        }}},
      {"snapshot",
       {1,
        [](ImeEngine* e, const Args& a) {
          const EngineText text(ime_user_snapshot(e));
          if (!text) step_failed("snapshot", "out of memory");
          write_text("snapshot", a[0], text.get());
        }}},
      {"export",
       {1,
        [](ImeEngine* e, const Args& a) {
          const EngineText text(ime_user_export(e));
          if (!text) step_failed("export", "out of memory");
          write_text("export", a[0], text.get());
        }}},
      {"restore",
       {1,
        [](ImeEngine* e, const Args& a) {
          if (ime_user_restore_snapshot(e, read_file("restore", a[0]).c_str()) != 0)
            step_failed("restore", last_error_or("failed"));
          std::cout << "restore: ok\n";
        }}},
      {"validate",
       {2,
        [](ImeEngine*, const Args& a) {
          if (ime_user_validate_snapshot(a[0].c_str(), read_file("validate", a[1]).c_str()) != 0)
            step_failed("validate", last_error_or("failed"));
          std::cout << "validate: ok\n";
        }}},
      {"import",
       {2,
        [](ImeEngine* e, const Args& a) {
          const std::string text = read_file("import", a[0]);
          if (ime_user_import(e, text.c_str(), flag_argument("import", a[1]) ? 1 : 0) != 0)
            step_failed("import", last_error_or("failed"));
          report_success("import", "ok");
        }}},
  };
  return all;
}

int run_engine(const Args& args) {
  std::uint32_t flags = 0;
  std::size_t at = 0;
  for (; at < args.size() && args[at].starts_with("--"); ++at) {
    if (args[at] == "--no-checksum")
      flags |= IME_OPEN_SKIP_CHECKSUM;
    else if (args[at] == "--write-caches")
      flags |= IME_OPEN_WRITE_CACHES;
    else
      return fail("engine: unknown option " + args[at]);
  }
  if (at == args.size()) return fail("engine: a lexicon is needed; see imetool help");
  auto lexicon = tolv::langdata::lexicon_argument(args[at++]);
  if (!lexicon) return fail(lexicon.error().message);
  const EnginePtr engine(ime_engine_new_ex(lexicon->c_str(), flags));
  if (!engine) return fail("engine: " + last_error_or("cannot open"));
  std::cout << "opened " << lexicon->string() << '\n';
  try {
    while (at < args.size()) {
      const std::string name = args[at++];
      const auto step = steps().find(name);
      if (step == steps().end()) return fail("engine: unknown step '" + name + "'");
      if (args.size() - at < step->second.arity)
        return fail("engine " + name + ": " + std::to_string(step->second.arity) + " arguments needed");
      step->second.run(engine.get(),
                       Args(args.begin() + static_cast<std::ptrdiff_t>(at),
                            args.begin() + static_cast<std::ptrdiff_t>(at + step->second.arity)));
      at += step->second.arity;
    }
  } catch (const StepFailed&) {
    return 1;
  }
  return 0;
}

int run_version(const Args& args) {
  if (!args.empty()) return fail("version: no arguments");
  std::cout << ime_version() << '\n' << ime_build_identity() << '\n';
  return 0;
}

const Registration kEngine{{"engine", kEngineUsage, run_engine}};
const Registration kVersion{{"version", "version   the engine's version and build identity", run_version}};

}  // namespace
}  // namespace imetool
