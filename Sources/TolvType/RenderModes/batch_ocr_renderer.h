#pragma once

#include <ostream>
#include <span>
#include <string>

namespace tolv::app::BatchOcrRenderer {

// "--render-batch-ocr OUTPUT_FOLDER": draws the batch recognition window,
// light and dark, over jobs it makes from fixture documents in a fresh
// "batch-ocr-preview-<UUID>" folder of the temporary folder, removed again
// whenever it returns; the user's own job is never touched. Writes
// batch-<state>-<light|dark>.png for the empty job, a job of two imported
// pages with its preview (and that preview as preview-source.png), a job
// under way with one page recognised and one held in recognition, and a job
// whose import still runs. Silent on success; a failure that stops it says
// why on `out`. False without a folder or when anything failed. Main thread,
// inside the running main loop of the widget application.
bool run(std::span<const std::string> args, std::ostream& out);

}  // namespace tolv::app::BatchOcrRenderer
