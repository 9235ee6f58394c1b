/*
 * Exercises the import of chosen files into a private job folder and the drawing of the imported
 * pages, using PDFs, pictures and damaged files written for the occasion. importFiles turns paths
 * into page records whose source points at a copy in the job folder; image and jpeg then draw from
 * that copy, not from the chosen file. An import is all or nothing, so failure and cancel tests
 * compare the folder listing as well as the returned error.
 */
#include "TolvType/Ocr/batch_ocr_documents.h"

#include <sys/stat.h>

#include <fstream>
#include <set>

#include <gtest/gtest.h>
#include <QImage>

#include "TolvCore/Base/l10n.h"
#include "TolvType/tests/Ocr/ocr_test_files.h"

namespace tolv::app {
namespace {

namespace fs = std::filesystem;
using Failure = BatchOcrDocuments::Failure;
using testing::PdfPageSpec;

// Chosen files and copies live in separate folders. The job folder itself is not created here,
// only named, so an import has to make it.
class BatchOcrDocumentsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    chosen = testing::freshFolder("chosen");
    job = testing::freshFolder("jobs") / "batch_ocr";
  }

  // Three pages of different sizes, the first with the default one. Tests rely on the count of
  // three when they add up page allowances.
  fs::path threePagePdf(const std::string& name) {
    const auto file = chosen / name;
    testing::writePdf(file, {{}, {420, 595}, {612, 792}});
    return file;
  }

  fs::path chosen;
  fs::path job;
};

TEST_F(BatchOcrDocumentsTest, APdfBecomesOnePendingRecordPerPageOverOnePrivateCopy) {
  const auto pdf = threePagePdf("name.pdf");
  const auto pages = BatchOcrDocuments::importFiles({pdf}, job, 10'000);
  ASSERT_TRUE(pages.ok()) << pages.error().description();
  ASSERT_EQ(pages->size(), 3u);

  const auto copies = testing::fileNames(job);
  ASSERT_EQ(copies.size(), 1u);
  // The record refers to the copy, so later drawing does not depend on the chosen file staying
  // where it was.
  EXPECT_EQ((*pages)[0].source, job / copies[0]);
  EXPECT_TRUE(copies[0].ends_with(".pdf"));
  // A 36-character name plus the four characters of ".pdf"; the chosen name survives in the
  // record's filename, not on disk.
  EXPECT_EQ(copies[0].size(), 36u + 4u);
  EXPECT_EQ(testing::mode(job), 0700u);
  EXPECT_EQ(testing::mode(job / copies[0]), 0600u);

  const std::string digest = testing::sha256sum(pdf);
  // Checked before use, because an empty digest from a failed helper could otherwise equal an
  // empty one in the record.
  ASSERT_EQ(digest.size(), 64u);
  std::set<std::string> ids;
  for (int index = 0; index < 3; ++index) {
    const auto& page = (*pages)[static_cast<std::size_t>(index)];
    SCOPED_TRACE(index);
    EXPECT_EQ(page.index, index);
    EXPECT_TRUE(page.isPDF);
    EXPECT_EQ(page.filename, "name.pdf");
    EXPECT_EQ(page.fileSha256, digest);
    EXPECT_EQ(page.source, (*pages)[0].source);
    // The index counts from 0 and the title from 1, so index 2 is shown as page 3.
    EXPECT_EQ(page.title(), "name.pdf \u00B7 " + std::to_string(index + 1));
    EXPECT_TRUE(page.included);
    EXPECT_EQ(page.state, BatchOcrPage::State::pending());
    EXPECT_EQ(page.text, "");
    EXPECT_EQ(page.completedAt, std::nullopt);
    EXPECT_NE(page.requestId, page.id);
    ids.insert(page.id);
    ids.insert(page.requestId);
  }
  // Three page ids and three request ids. A repeat within or across the two kinds would leave the
  // set smaller than 6.
  EXPECT_EQ(ids.size(), 6u);
  // The copy holds the very bytes chosen.
  EXPECT_EQ(testing::sha256sum((*pages)[0].source), digest);
}

TEST_F(BatchOcrDocumentsTest, ImagesAndOddExtensionsAreTakenByExtensionAlone) {
  // Two default pages under an upper-case extension, which must still be recognised as a PDF.
  testing::writePdf(chosen / "Scan.PDF", {{}, {}});
  testing::writeImage(chosen / "photo.png", testing::barPicture(40, 30));
  // A PDF under an image name is tried as an image, and refused as one.
  std::filesystem::copy_file(chosen / "Scan.PDF", chosen / "disguised.png");
  testing::writeImage(chosen / "noext", testing::barPicture(10, 10));

  const auto pages = BatchOcrDocuments::importFiles({chosen / "Scan.PDF", chosen / "photo.png"}, job, 10'000);
  ASSERT_TRUE(pages.ok()) << pages.error().description();
  // Two pages from the PDF and one from the picture, in the order the files were given.
  ASSERT_EQ(pages->size(), 3u);
  // The copy keeps the extension exactly as spelled, upper case included.
  EXPECT_TRUE((*pages)[0].source.string().ends_with(".PDF"));
  EXPECT_TRUE((*pages)[1].isPDF);
  const auto& photo = (*pages)[2];
  EXPECT_FALSE(photo.isPDF);
  // The index is a position within the page's own file, so the picture starts again at 0 although
  // it is third in the list. Its title carries no page number.
  EXPECT_EQ(photo.index, 0);
  EXPECT_EQ(photo.title(), "photo.png");
  EXPECT_EQ(photo.source.extension(), ".png");

  EXPECT_EQ(BatchOcrDocuments::importFiles({chosen / "disguised.png"}, job, 10'000).error(),
            Failure::unreadable("disguised.png"));
  // A file without extension gets a copy without one; a PNG inside it is
  // still an image.
  const auto bare = BatchOcrDocuments::importFiles({chosen / "noext"}, job, 10'000);
  ASSERT_TRUE(bare.ok());
  EXPECT_EQ((*bare)[0].source.filename().string().size(), 36u);
}

// The good PDF stands before the bad file in each case, so its copy has already been made when the
// failure comes and has to be taken back.
TEST_F(BatchOcrDocumentsTest, AFailingFileUndoesTheWholeCall) {
  const auto first = threePagePdf("first.pdf");
  const auto locked = chosen / "locked.pdf";
  testing::encryptPdf(first, locked);
  std::ofstream(chosen / "empty.png").flush();
  ::mkfifo((chosen / "pipe.png").c_str(), 0600);
  std::ofstream(chosen / "broken.pdf") << "%PDF-1.4 nothing more";

  // A copy from an earlier call stays.
  ASSERT_TRUE(BatchOcrDocuments::importFiles({first}, job, 10'000).ok());
  // Holds the one copy from the earlier call. Comparing whole listings catches both a leftover
  // from the failed call and a cleanup that deletes too much.
  const auto before = testing::fileNames(job);

  struct Case {
    const char* name;
    fs::path file;
    Failure failure;
  };
  const Case cases[] = {
      {"encrypted PDF", locked, Failure::encrypted("locked.pdf")},
      {"empty image file", chosen / "empty.png", Failure::unreadable("empty.png")},
      {"FIFO, which would block", chosen / "pipe.png", Failure::unreadable("pipe.png")},
      {"damaged PDF", chosen / "broken.pdf", Failure::unreadable("broken.pdf")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto result = BatchOcrDocuments::importFiles({first, c.file}, job, 10'000);
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error(), c.failure);
    EXPECT_EQ(testing::fileNames(job), before);
  }
  // A file that is not there is a file system failure, unlike one that exists but cannot be
  // decoded.
  const auto missing = BatchOcrDocuments::importFiles({chosen / "gone.png"}, job, 10'000);
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.error().kind, Failure::Kind::fileSystem);
  EXPECT_FALSE(missing.error().description().empty());
  EXPECT_EQ(testing::fileNames(job), before);

  // The descriptions equal the localised texts alone, so the file name passed in does not show up
  // in them.
  EXPECT_EQ(Failure::encrypted("x").description(), core::L10n::t("batchOcr.encrypted"));
  EXPECT_EQ(Failure::unreadable("x").description(), core::L10n::t("batchOcr.fileError"));
  EXPECT_EQ(Failure::tooManyPages().description(), core::L10n::t("batchOcr.unitsRange"));
}

// Either file alone fits into 5 pages, but together they have 3 + 3 = 6. The first file's copy
// must go too when the second exceeds the allowance.
TEST_F(BatchOcrDocumentsTest, ThePageAllowanceCountsEveryFileOfTheCall) {
  const auto a = threePagePdf("a.pdf");
  const auto b = threePagePdf("b.pdf");
  const auto tooMany = BatchOcrDocuments::importFiles({a, b}, job, 5);
  ASSERT_FALSE(tooMany.ok());
  EXPECT_EQ(tooMany.error(), Failure::tooManyPages());
  EXPECT_TRUE(testing::fileNames(job).empty());

  // The allowance is inclusive: exactly 6 pages pass.
  const auto exactly = BatchOcrDocuments::importFiles({a, b}, job, 6);
  ASSERT_TRUE(exactly.ok());
  EXPECT_EQ(exactly->size(), 6u);
  EXPECT_EQ(testing::fileNames(job).size(), 2u);
}

TEST_F(BatchOcrDocumentsTest, CancellingDeletesThePartialAndEveryEarlierCopy) {
  const auto small = threePagePdf("small.pdf");
  const auto large = chosen / "large.png";
  // These bytes are not a picture, yet the expected error is the cancellation, so a stop has to be
  // noticed before the content is judged.
  std::ofstream(large, std::ios::binary) << std::string(3 * 1'048'576 + 10, 'x');

  // Asked before each file, before each chunk and after the last file: the
  // large file's second chunk is the fifth question.
  for (const int stopAt : {1, 2, 5, 7}) {
    SCOPED_TRACE(stopAt);
    int asked = 0;
    // Stopping at 1 comes before anything is copied, at 2 before the first chunk of the small
    // file, and at 5 when one copy is complete and the second is partial.
    const auto result =
        BatchOcrDocuments::importFiles({small, large}, job, 10'000, [&] { return ++asked >= stopAt; });
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error(), Failure::cancelled());
    // Once the callback has said stop, it is not asked again.
    EXPECT_EQ(asked, stopAt);
    EXPECT_TRUE(testing::fileNames(job).empty());
  }
}

TEST_F(BatchOcrDocumentsTest, PdfPagesDrawAtTwoHundredDotsPerInchAtMostOnWhite) {
  const auto file = chosen / "sizes.pdf";
  // Width and height in points, then the rotation in degrees, then an optional crop box.
  std::vector<PdfPageSpec> specs = {{595, 842, 0}, {595, 842, 90}, {595, 842, 270},
                                    {200, 100, 0}, {2000, 500, 0}, {595, 842, 0, {0, 0, 300, 400}}};
  testing::writePdf(file, specs);
  const auto pages = BatchOcrDocuments::importFiles({file}, job, 10'000);
  ASSERT_TRUE(pages.ok());

  struct Case {
    int maxDimension;
    QSize expected;
  };
  // Sizes are points times 200/72, rounded up: 595 gives 1652.8 and so 1653, and the 300 of the
  // crop box gives 833.3 and so 834. The 2000-point page would need 5556 pixels, so it is scaled
  // by 2400/2000 instead, and its 500 points become 600.
  const Case cases[] = {
      {2400, {1653, 2339}},  // A4 at the 200/72 cap
      {2400, {2339, 1653}},  // turned a quarter
      {2400, {2339, 1653}},  // turned three quarters
      {2400, {556, 278}},    // small pages are drawn at the cap, not enlarged
      {2400, {2400, 600}},   // wide pages are bounded by the longer side
      {2400, {834, 1112}},   // only the crop box
  };
  for (std::size_t i = 0; i < specs.size(); ++i) {
    SCOPED_TRACE(i);
    const auto image = BatchOcrDocuments::image((*pages)[i], cases[i].maxDimension);
    ASSERT_TRUE(image.ok());
    EXPECT_EQ(image->size(), cases[i].expected);
    EXPECT_FALSE(image->hasAlphaChannel());
    // White where the page paints nothing, black in the painted quarter.
    std::set<QRgb> corners = {image->pixel(0, 0), image->pixel(image->width() - 1, 0),
                              image->pixel(0, image->height() - 1),
                              image->pixel(image->width() - 1, image->height() - 1)};
    // Collecting the corners in a set keeps the check independent of rotation: whichever corner is
    // painted, both colours must turn up.
    EXPECT_TRUE(corners.contains(qRgb(255, 255, 255)));
    EXPECT_TRUE(corners.contains(qRgb(0, 0, 0)));
  }
  // Here the limit decides, not the resolution: 595 × 1000 / 842 is 706.6, rounded up to 707.
  EXPECT_EQ(BatchOcrDocuments::image((*pages)[0], 1000)->size(), QSize(707, 1000));

  BatchOcrPage outside = (*pages)[0];
  // The file has six pages, so index 9 lies outside it. The error names the page by its title,
  // which shows 10.
  outside.index = 9;
  EXPECT_EQ(BatchOcrDocuments::image(outside, 2400).error(), Failure::unreadable("sizes.pdf \u00B7 10"));
}

TEST_F(BatchOcrDocumentsTest, PicturesAreTurnedUprightAndOnlyShrunk) {
  testing::writeImage(chosen / "photo.jpg", testing::barPicture(4000, 3000));
  testing::writeImage(chosen / "small.png", testing::barPicture(300, 200));
  // Recorded sideways: shown a quarter turn clockwise, 200 wide and 400 high.
  testing::writeImage(chosen / "turned.jpg", testing::barPicture(400, 200),
                      QImageIOHandler::TransformationRotate90);
  const auto pages = BatchOcrDocuments::importFiles(
      {chosen / "photo.jpg", chosen / "small.png", chosen / "turned.jpg"}, job, 10'000);
  ASSERT_TRUE(pages.ok());

  // 4000 × 3000 shrinks by 0.6 to meet the limit of 2400, while the 300 × 200 picture below is
  // left at its size.
  EXPECT_EQ(BatchOcrDocuments::image((*pages)[0], 2400)->size(), QSize(2400, 1800));
  EXPECT_EQ(BatchOcrDocuments::image((*pages)[1], 2400)->size(), QSize(300, 200));
  const auto turned = BatchOcrDocuments::image((*pages)[2], 2400);
  ASSERT_TRUE(turned.ok());
  EXPECT_EQ(turned->size(), QSize(200, 400));
  // The bar along the top of the recorded picture now runs down the right.
  EXPECT_LT(qGray(turned->pixel(190, 200)), 64);
  // Both samples are at mid-height, near the right and left edges. The wide grey limits leave room
  // for JPEG loss.
  EXPECT_GT(qGray(turned->pixel(10, 200)), 192);

  BatchOcrPage vanished = (*pages)[1];
  // Deletes the copy in the job folder. Drawing and encoding both report the page as unreadable.
  fs::remove(vanished.source);
  EXPECT_EQ(BatchOcrDocuments::image(vanished, 2400).error(), Failure::unreadable("small.png"));
  EXPECT_EQ(BatchOcrDocuments::jpeg(vanished).error(), Failure::unreadable("small.png"));
}

TEST_F(BatchOcrDocumentsTest, RecognitionImagesAreJpegsWithTransparencyOnWhite) {
  QImage clear(120, 80, QImage::Format_ARGB32);
  // Transparent pixels here are black with zero alpha. JPEG has no alpha, so dropping the channel
  // without painting on white first would turn them black.
  clear.fill(Qt::transparent);
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 120; ++x) clear.setPixel(x, y, qRgba(0, 0, 0, 255));
  testing::writeImage(chosen / "clear.png", clear);
  testing::writePdf(chosen / "a4.pdf", {{}});
  const auto pages = BatchOcrDocuments::importFiles({chosen / "clear.png", chosen / "a4.pdf"}, job, 10'000);
  ASSERT_TRUE(pages.ok());

  const auto picture = BatchOcrDocuments::jpeg((*pages)[0]);
  ASSERT_TRUE(picture.ok());
  ASSERT_TRUE(picture->starts_with("\xFF\xD8\xFF"));
  const QImage decoded = QImage::fromData(QByteArray::fromStdString(*picture), "JPEG");
  ASSERT_EQ(decoded.size(), QSize(120, 80));
  // Row 50 lies in the transparent part and row 4 inside the black bar of rows 0 to 9. The limits
  // allow for lossy compression.
  EXPECT_GT(qGray(decoded.pixel(60, 50)), 240);
  EXPECT_LT(qGray(decoded.pixel(60, 4)), 16);

  const auto page = BatchOcrDocuments::jpeg((*pages)[1]);
  ASSERT_TRUE(page.ok());
  // The full A4 size at 200 dots per inch, so the limit used for recognition does not shrink such
  // a page.
  EXPECT_EQ(QImage::fromData(QByteArray::fromStdString(*page), "JPEG").size(), QSize(1653, 2339));
}

TEST_F(BatchOcrDocumentsTest, TheJobFolderIsMadePrivateAndNeverFollowedThroughALink) {
  fs::create_directories(job);
  // Starts from an existing folder that others can read, to show that the mode is tightened and
  // not just set on creation.
  fs::permissions(job, fs::perms::owner_all | fs::perms::group_read | fs::perms::others_read);
  ASSERT_TRUE(BatchOcrDocuments::makeJobFolder(job).ok());
  EXPECT_EQ(testing::mode(job), 0700u);

  const auto elsewhere = testing::freshFolder("elsewhere");
  const auto link = job.parent_path() / "linked";
  // The link leads to a real, writable folder, so following it would succeed and place the copies
  // outside the job.
  fs::create_directory_symlink(elsewhere, link);
  const auto result = BatchOcrDocuments::importFiles({threePagePdf("a.pdf")}, link, 10'000);
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.error().kind, Failure::Kind::fileSystem);
  EXPECT_TRUE(testing::fileNames(elsewhere).empty());
}

}  // namespace
}  // namespace tolv::app
