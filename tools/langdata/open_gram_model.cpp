#include "open_gram_model.h"

#include <stdio.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <memory>

namespace tolv::langdata {
namespace {

// Ids are below 2^24 in a threaded model; a larger one is not a model line.
constexpr std::uint32_t kMaxId = 1u << 24;
// The model's order: its trigram lines carry no back-off weight.
constexpr int kOrder = 3;

template <class T>
bool parse_number(std::string_view text, T& value) {
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() && end == text.data() + text.size();
}

// "\N-gram\COUNT": the level and its count.
bool parse_level(std::string_view text, int& level, std::uint64_t& count) {
  constexpr std::string_view kGram = "-gram\\";
  if (!text.starts_with('\\')) return false;
  const std::size_t gram = text.find(kGram);
  if (gram == std::string_view::npos) return false;
  return parse_number(text.substr(1, gram - 1), level) && level >= 0 && level <= kOrder &&
         parse_number(text.substr(gram + kGram.size()), count);
}

// The fields of a line, between runs of spaces and tabs.
std::vector<std::string_view> fields_of(std::string_view line) {
  std::vector<std::string_view> fields;
  std::size_t at = 0;
  while (true) {
    at = line.find_first_not_of(" \t\r", at);
    if (at == std::string_view::npos) return fields;
    const std::size_t end = std::min(line.find_first_of(" \t\r", at), line.size());
    fields.push_back(line.substr(at, end - at));
    at = end;
  }
}

}  // namespace

ime::Status OpenGramParser::close_level() {
  if (level_ >= 0 && seen_ != expected_)
    return ime::fail("level " + std::to_string(level_) + " announces " + std::to_string(expected_) +
                     " lines and has " + std::to_string(seen_));
  return {};
}

ime::Status OpenGramParser::line(std::string_view text) {
  ++line_;
  const auto where = [&] { return "line " + std::to_string(line_) + ": "; };
  int level = 0;
  std::uint64_t count = 0;
  if (parse_level(text, level, count)) {
    IME_TRY(close_level());
    if (level != level_ + 1) return ime::fail(where() + "levels out of order");
    level_ = level;
    expected_ = count;
    seen_ = 0;
    return {};
  }
  if (level_ < 0) return ime::fail(where() + "a line before the first level");
  if (++seen_ > expected_) return ime::fail(where() + "more lines than the level announces");
  if (level_ == kOrder) return {};
  const std::vector<std::string_view> fields = fields_of(text);
  // The ids, the probability, the back-off weight and the link.
  const std::size_t ids = static_cast<std::size_t>(level_);
  if (fields.size() != ids + 3 || !fields.back().starts_with('('))
    return ime::fail(where() + "not a line of the model");
  std::array<std::uint32_t, 2> id{};
  for (std::size_t i = 0; i < ids; ++i)
    if (!parse_number(fields[i], id[i]) || id[i] >= kMaxId) return ime::fail(where() + "not a word id");
  double probability = 0;
  double backoff = 0;
  if (!parse_number(fields[ids], probability) || !parse_number(fields[ids + 1], backoff) ||
      !(probability > 0 && probability <= 1) || !(backoff >= 0 && std::isfinite(backoff)))
    return ime::fail(where() + "not a probability and a back-off weight");
  if (level_ == 1) {
    if (model_.words.size() > id[0]) return ime::fail(where() + "word ids out of order");
    model_.words.resize(id[0] + 1);
    model_.words[id[0]] = {probability, backoff};
  } else if (level_ == 2) {
    if (!model_.pairs.empty()) {
      const OpenGramModel::Pair& last = model_.pairs.back();
      if (last.context > id[0] || (last.context == id[0] && last.word >= id[1]))
        return ime::fail(where() + "word pairs out of order");
    }
    model_.pairs.push_back({id[0], id[1], probability});
  }
  return {};
}

ime::Result<OpenGramModel> OpenGramParser::finish() && {
  IME_TRY(close_level());
  if (level_ < 2) return ime::fail("the model has no word pairs");
  return std::move(model_);
}

namespace {

struct PipeCloser {
  void operator()(FILE* pipe) const { pclose(pipe); }
};

// The path reaches a shell command line: it is passed quoted, and a path
// with a quote in it is refused.
ime::Result<std::string> quoted(const std::filesystem::path& path) {
  const std::string text = path.string();
  if (text.find('\'') != std::string::npos) return ime::fail("a model path with a quote: " + text);
  return "'" + text + "'";
}

}  // namespace

ime::Result<OpenGramModel> read_open_gram_model(const std::filesystem::path& t3g) {
  if (!std::filesystem::is_regular_file(t3g)) return ime::fail("no model at " + t3g.string());
  IME_TRY_ASSIGN(path, quoted(t3g));
  const std::string command = "tslminfo -v -p " + path + " 2>/dev/null";
  std::unique_ptr<FILE, PipeCloser> pipe(popen(command.c_str(), "r"));
  if (!pipe) return ime::fail("cannot run tslminfo");
  OpenGramParser parser;
  std::string pending;
  std::array<char, 1 << 16> buffer;
  ime::Status status;
  while (const std::size_t got = fread(buffer.data(), 1, buffer.size(), pipe.get())) {
    pending.append(buffer.data(), got);
    std::size_t from = 0;
    for (std::size_t end; (end = pending.find('\n', from)) != std::string::npos; from = end + 1) {
      if (status) status = parser.line(std::string_view(pending).substr(from, end - from));
    }
    pending.erase(0, from);
  }
  const int exit = pclose(pipe.release());
  if (exit != 0) return ime::fail("tslminfo failed on " + t3g.string() + " (sunpinyin-utils installs it)");
  if (!pending.empty() && status) status = parser.line(pending);
  if (!status) return ime::fail(t3g.string() + ": " + status.error().message);
  return std::move(parser).finish();
}

}  // namespace tolv::langdata
