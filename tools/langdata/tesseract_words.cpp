#include "tesseract_words.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>
#include <utility>

#include "chinese/zh_lattice/text_table_load.h"

namespace tolv::langdata {
namespace {

namespace fs = std::filesystem;

// A temporary folder, removed with everything in it when it goes.
class TempFolder {
 public:
  static ime::Result<TempFolder> create() {
    std::string pattern = (fs::temp_directory_path() / "langdata-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) return ime::fail("cannot make a temporary folder");
    return TempFolder(pattern);
  }
  TempFolder(TempFolder&& other) noexcept : path_(std::exchange(other.path_, {})) {}
  TempFolder& operator=(TempFolder&&) = delete;
  ~TempFolder() {
    std::error_code ignored;
    if (!path_.empty()) fs::remove_all(path_, ignored);
  }
  const fs::path& path() const { return path_; }

 private:
  explicit TempFolder(fs::path path) : path_(std::move(path)) {}
  fs::path path_;
};

// Runs a program with these arguments, no shell between, its output
// dropped; fails unless it exits with 0.
ime::Status run_program(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  const pid_t child = ::fork();
  if (child < 0) return ime::fail("cannot start " + args[0]);
  if (child == 0) {
    const int null = ::open("/dev/null", O_WRONLY);
    if (null >= 0) {
      ::dup2(null, STDOUT_FILENO);
      ::dup2(null, STDERR_FILENO);
    }
    ::execvp(argv[0], argv.data());
    ::_exit(127);
  }
  int status = 0;
  while (::waitpid(child, &status, 0) < 0)
    if (errno != EINTR) return ime::fail("lost " + args[0]);
  if (WIFEXITED(status) && WEXITSTATUS(status) == 127)
    return ime::fail(args[0] + " did not run (tesseract-ocr installs it)");
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
    return ime::fail(args[0] + " failed on " + args[args.size() - 2]);
  return {};
}

}  // namespace

ime::Result<std::vector<std::string>> read_tesseract_words(const fs::path& traineddata) {
  if (!fs::is_regular_file(traineddata)) return ime::fail("no tesseract model at " + traineddata.string());
  IME_TRY_ASSIGN(folder, TempFolder::create());
  const std::string prefix = (folder.path() / "model.").string();
  IME_TRY(run_program({"combine_tessdata", "-u", traineddata.string(), prefix}));
  const std::string unicharset = prefix + "lstm-unicharset";
  const std::string graph = prefix + "lstm-word-dawg";
  if (!fs::exists(graph)) return ime::fail(traineddata.string() + " holds no word list");
  const std::string list = prefix + "words";
  IME_TRY(run_program({"dawg2wordlist", unicharset, graph, list}));
  IME_TRY_ASSIGN(text, ime::zh_lattice::read_table_text(list));
  std::vector<std::string> words;
  for (const std::string_view line : ime::zh_lattice::table_lines(text))
    if (!line.empty()) words.emplace_back(line);
  if (words.empty()) return ime::fail(traineddata.string() + ": the word list is empty");
  return words;
}

}  // namespace tolv::langdata
