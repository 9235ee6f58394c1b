/*
 * Asks two decoder paths for the same page, turns each answer into lines of text and reports the
 * first line that differs. The two sessions receive the same requests in the same order and are
 * cleared together, so a difference comes from the decoders and not from their histories. The
 * typed and scripted runs build those requests from growing keys or from edits, and stop at the
 * first difference with enough text to repeat it. An empty string means agreement throughout.
 */
#include "zh_differential.h"

#include <algorithm>
#include <fstream>
#include <utility>

#include "base/sha256.h"
#include "capi/result_json.h"
#include "chinese/zh_composition/composition_json.h"
#include "engine/realtime_product/decoder_path.h"

namespace tolv::tools {
namespace {

using ime::realtime_product::DecoderPath;
using ime::realtime_product::DecoderPathScope;
using ime::realtime_product::ZhAnalysisPage;
using ime::realtime_product::ZhAnalysisRequest;

// The first line in which two pages differ; empty when they agree.
std::string first_difference(const std::vector<std::string>& pipeline, const std::vector<std::string>& lattice) {
  // The shared length is compared first, then the first surplus line of the longer page is
  // reported. With five equal lines against seven, the result shows "(no more)" beside the line at
  // index 5.
  const std::size_t common = std::min(pipeline.size(), lattice.size());
  for (std::size_t i = 0; i < common; ++i)
    if (pipeline[i] != lattice[i]) return "pipeline: " + pipeline[i] + "\n  lattice:  " + lattice[i];
  if (pipeline.size() == lattice.size()) return {};
  if (pipeline.size() > common) return "pipeline: " + pipeline[common] + "\n  lattice:  (no more)";
  return "pipeline: (no more)\n  lattice:  " + lattice[common];
}

std::string where(const ZhAnalysisRequest& request, const ZhScriptOptions& options, std::string_view how) {
  return std::string(how) + " page of keys " + request.keys + " (" + options.text() + ")\n  ";
}

}  // namespace

std::vector<std::string> zh_page_texts(const ime::Result<ZhAnalysisPage>& page) {
  // An error becomes a line like any other, so two decoders that fail with the same message count
  // as agreeing.
  if (!page) return {"error = " + page.error().message};
  std::vector<std::string> lines;
  auto candidates = ime::capi::zh_analysis_candidates_json_controlled(page->candidates, page->sources,
                                                                      page->paths.size(), nullptr);
  lines.push_back("candidates = " + (candidates ? *candidates : "error: " + candidates.error().message));
  lines.push_back("syllables = " + *ime::capi::zh_syllables_json_controlled(page->syllables, nullptr));
  lines.push_back("composition = " +
                  *ime::zh_composition::zh_composition_json_controlled(page->composition, nullptr));
  lines.push_back(std::string("has_more = ") + (page->has_more ? "true" : "false"));
  for (std::size_t i = 0; i < page->paths.size(); ++i) {
    const auto& path = page->paths[i];
    const std::string receipt = "receipt[" + std::to_string(i) + "]";
    // A row without a path still gets its line, so a receipt present on one side only shows up as
    // a difference.
    lines.push_back(receipt + " = " + (path ? ime::to_hex(path->identity()) : "none"));
    // The digest leaves out the arcs' numbers in their query's complete
    // list, which the frozen arcs carry.
    if (!path) continue;
    for (std::size_t a = 0; a < path->arcs.size(); ++a)
      lines.push_back(receipt + ".arcs[" + std::to_string(a) + "] = " + path->arcs[a].payload_json());
  }
  return lines;
}

std::string ZhDecoderComparison::next(const ZhAnalysisRequest& request) {
  ++pages_;
  // The scope selects the decoder for as long as the lambda runs, so analysis and conversion to
  // text both happen under the chosen path. A null session selects the stateless call.
  const auto texts = [&](DecoderPath path, ime::realtime_product::ZhSession* session) {
    const DecoderPathScope scope(path);
    return zh_page_texts(session != nullptr ? engine_->zh_analyze_realtime_in(*session, request, nullptr)
                                            : engine_->zh_analyze_realtime_controlled(request, nullptr));
  };
  // Both texts are made before they are compared, so both sessions take in the request even when
  // the pages differ. The stateless pass runs only after the sessions have agreed.
  if (std::string difference =
          first_difference(texts(DecoderPath::kPipeline, &pipeline_), texts(DecoderPath::kLattice, &lattice_));
      !difference.empty())
    return "session: " + difference;
  if (!stateless_) return {};
  if (std::string difference =
          first_difference(texts(DecoderPath::kPipeline, nullptr), texts(DecoderPath::kLattice, nullptr));
      !difference.empty())
    return "stateless: " + difference;
  return {};
}

// Both sessions are cleared together to stay in step; the page count runs on across compositions.
void ZhDecoderComparison::clear() {
  pipeline_.clear();
  lattice_.clear();
}

std::vector<std::string> read_phrase_pinyin(const std::string& path) {
  std::ifstream in(path);
  std::vector<std::string> pinyin;
  std::string line;
  while (std::getline(in, line)) {
    const std::size_t tab = line.find('\t');
    // Blank lines, comment lines and lines without a tab give no entry. Everything after the first
    // tab is taken as the pinyin, further tabs included.
    if (line.empty() || line.front() == '#' || tab == std::string::npos) continue;
    pinyin.push_back(line.substr(tab + 1));
  }
  return pinyin;
}

std::string compare_typed(ZhDecoderComparison& comparison, std::string_view keys, const ZhScriptOptions& options) {
  // Starts from empty sessions, so one comparison object can serve many inputs. The keys "nih" are
  // then asked for as "n", "ni" and "nih".
  comparison.clear();
  for (std::size_t length = 1; length <= keys.size(); ++length) {
    const ZhAnalysisRequest request = options.request(std::string(keys.substr(0, length)));
    if (std::string difference = comparison.next(request); !difference.empty())
      return where(request, options, "the typed") + difference;
  }
  return {};
}

std::string compare_script(ZhDecoderComparison& comparison, const ZhScript& script) {
  comparison.clear();
  // A running copy, because an options edit changes it; the report below needs the script's own
  // starting options to be replayable.
  ZhScriptOptions options = script.options;
  std::string keys;
  std::string done;  // the edits so far, as a script's text writes them
  for (const ZhEdit& edit : script.edits) {
    // The keys are passed as a copy, so they are still there for the message when the edit is
    // refused.
    auto edited = apply_edit(keys, edit, options);
    if (!edited) return "the edit " + edit_text(edit) + " does not fit the keys " + keys;
    keys = std::move(*edited);
    done += (done.empty() ? "" : " ") + edit_text(edit);
    // A clear asks for no page but stays in the recorded text, since a replay needs it. A
    // backspace that empties the keys does ask for one.
    if (edit.kind == ZhEditKind::kClear) {
      comparison.clear();
      continue;
    }
    const ZhAnalysisRequest request = options.request(keys);
    if (std::string difference = comparison.next(request); !difference.empty())
      return "script {\"" + script.options.text() + "\", \"" + done + "\"}: " + where(request, options, "its") +
             difference;
  }
  return {};
}

}  // namespace tolv::tools
