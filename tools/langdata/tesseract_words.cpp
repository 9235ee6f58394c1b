/*
 * Extracts a model's word list by running two tesseract programs in turn inside a temporary
 * folder. The first unpacks the model into files that share one path prefix, the second turns the
 * word graph into text, and the non-empty lines of that text become the result. Any step that
 * fails ends the read with its error.
 */
#include "tesseract_words.h"

#include "chinese/zh_lattice/text_table_load.h"
#include "program_run.h"

namespace tolv::langdata {

namespace fs = std::filesystem;

ime::Result<std::vector<std::string>> read_tesseract_words(const fs::path& traineddata) {
  if (!fs::is_regular_file(traineddata)) return ime::fail("no tesseract model at " + traineddata.string());
  IME_TRY_ASSIGN(folder, TempFolder::create());
  // The unpacker appends each component's name to this prefix, hence the trailing dot: "model."
  // becomes "model.lstm-word-dawg".
  const std::string prefix = (folder.path() / "model.").string();
  IME_TRY(run_program({"combine_tessdata", "-u", traineddata.string(), prefix}, "tesseract-ocr"));
  const std::string unicharset = prefix + "lstm-unicharset";
  const std::string graph = prefix + "lstm-word-dawg";
  // A model may come without a word graph; unpacking it then succeeds but leaves no such file.
  if (!fs::exists(graph)) return ime::fail(traineddata.string() + " holds no word list");
  const std::string list = prefix + "words";
  IME_TRY(run_program({"dawg2wordlist", unicharset, graph, list}, "tesseract-ocr"));
  IME_TRY_ASSIGN(text, ime::zh_lattice::read_table_text(list));
  std::vector<std::string> words;
  for (const std::string_view line : ime::zh_lattice::table_lines(text))
    if (!line.empty()) words.emplace_back(line);
  if (words.empty()) return ime::fail(traineddata.string() + ": the word list is empty");
  return words;
}

}  // namespace tolv::langdata
