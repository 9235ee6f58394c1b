// PDF translation pages filled from a real PDF document, as the translation
// window fills them: one slot per page, each page's text stored as its result.
#include <cmath>
#include <fstream>

#include <gtest/gtest.h>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include "Platform/Documents/pdf_document.h"
#include "Platform/Files/folders.h"
#include "TolvCore/Foundation/sha256_hasher.h"
#include "TolvCore/Translation/pdf_translation_pages.h"

namespace tolv::core {
namespace {

namespace fs = std::filesystem;

// Three pages: A4 with two lines, a blank A5 page, Letter with one line.
fs::path writeDocument() {
  fs::create_directories(platform::Folders::applicationSupport());
  const auto file = platform::Folders::applicationSupport() / "three-pages.pdf";
  QPdfWriter writer(QString::fromStdString(file.string()));
  // At 72 dots per inch one unit is one point, so the drawing positions share the unit of the page
  // sizes checked later.
  writer.setResolution(72);
  writer.setPageSize(QPageSize(QPageSize::A4));
  QPainter painter(&writer);
  painter.setFont(QFont("DejaVu Sans", 14));
  painter.drawText(72, 100, "Hello PDF");
  painter.drawText(72, 130, "second line");
  // A new size applies from the next page on, so it has to be set before newPage.
  writer.setPageSize(QPageSize(QPageSize::A5));
  writer.newPage();
  writer.setPageSize(QPageSize(QPageSize::Letter));
  writer.newPage();
  painter.drawText(72, 100, "World");
  // Ending the painter writes the rest of the PDF; until then the file is incomplete and must not
  // be opened.
  painter.end();
  return file;
}

// Reads the whole file and returns its SHA-256 as 64 hex digits, which the test uses as the file
// key. Binary mode keeps the bytes unchanged.
std::string fileDigest(const fs::path& file) {
  std::ifstream stream(file, std::ios::binary);
  Sha256Hasher hasher;
  hasher.update(std::string(std::istreambuf_iterator<char>(stream), {}));
  return hasher.finishHex();
}

// Text as recognised: words and lines, whatever white space the PDF holds.
std::string words(const std::string& text) {
  std::string result;
  bool space = false;
  for (const char c : text) {
    if (c == ' ' || c == '\n' || c == '\r' || c == '\t') {
      // A gap is only noted here and written before the next word, so white space at either end
      // disappears and a run becomes one space: " Hello\r\n PDF " gives "Hello PDF".
      space = !result.empty();
      continue;
    }
    if (space) result += ' ';
    space = false;
    result += c;
  }
  return result;
}

TEST(PdfDocumentPages, PagesComeFromTheDocument) {
  const auto file = writeDocument();
  std::string error;
  const auto document = platform::PdfDocument::open(file, &error);
  // Must stop the test on failure, as the document is dereferenced from here on.
  ASSERT_TRUE(document) << error;
  ASSERT_EQ(document->pageCount(), 3);

  // Sizes in points. A4 is really about 595.28 by 841.89, hence the tolerance of one point below.
  const platform::PdfDocument::PageSize expectedSizes[] = {{595, 842}, {420, 595}, {612, 792}};
  for (int page = 0; page < 3; ++page) {
    SCOPED_TRACE(page);
    const auto size = document->pageSize(page);
    ASSERT_TRUE(size);
    EXPECT_NEAR(size->width, expectedSizes[page].width, 1.0);
    EXPECT_NEAR(size->height, expectedSizes[page].height, 1.0);
  }
  // A page index out of range is answered with an empty value, not an error: nullopt for the size
  // and an empty string for the text.
  EXPECT_EQ(document->pageSize(3), std::nullopt);
  EXPECT_EQ(document->pageText(-1), "");

  auto pages =
      PdfTranslationPages::make(file.filename().string(), fileDigest(file), "mvf", document->pageCount());
  ASSERT_TRUE(pages);
  EXPECT_EQ(pages->fileKey().size(), 64U);
  // Stores text without a translation, so pages 0 and 2 are left pending while the blank page 1
  // already counts as done.
  for (int page = 0; page < pages->count(); ++page)
    pages->store(page, {words(document->pageText(page)), "", ""});

  // The two drawn lines are joined by one space because words() has flattened the line break.
  EXPECT_EQ(pages->page(0)->text, "Hello PDF second line");
  EXPECT_EQ(pages->page(1)->text, "");
  EXPECT_EQ(pages->page(2)->text, "World");
  EXPECT_TRUE(pages->hasResults());
  EXPECT_EQ(pages->nextPending(), 0);
  pages->store(0, {pages->page(0)->text, "Bonjour PDF", "local"});
  EXPECT_EQ(pages->nextPending(), 2);  // the blank page needs no translation
  // The label callback gets the zero-based index. The blank page is left out without renumbering
  // the rest, so "Page 3" follows "Page 1".
  EXPECT_EQ(pages->exportText([](int index) { return "Page " + std::to_string(index + 1); }),
            "Page 1\nHello PDF second line\n\nBonjour PDF\n\nPage 3\nWorld");
  // The text is a single line of 21 characters, longer than the limit of 9, so it is cut into 9, 9
  // and 3 even inside a word.
  EXPECT_EQ(PdfTranslationPages::chunks(pages->page(0)->text, 9),
            (std::vector<std::string>{"Hello PDF", " second l", "ine"}));
}

TEST(PdfDocumentPages, UnreadableFilesAreRefused) {
  fs::create_directories(platform::Folders::applicationSupport());
  const auto notPdf = platform::Folders::applicationSupport() / "not.pdf";
  std::ofstream(notPdf) << "plain text";
  std::string error;
  // The file exists but holds no PDF, so opening fails and must also fill in the message. The
  // missing file below is opened without an error argument, which is optional.
  EXPECT_FALSE(platform::PdfDocument::open(notPdf, &error));
  EXPECT_FALSE(error.empty());
  EXPECT_FALSE(platform::PdfDocument::open(platform::Folders::applicationSupport() / "missing.pdf"));
}

}  // namespace
}  // namespace tolv::core
