/*
 * Builds the PDFs and pictures that the recognition tests read, and offers the probes they check
 * results with, among them a timed wait, a folder listing and a text similarity score. One PDF
 * writer assembles objects and cross-reference table by hand for exact control of boxes and
 * rotation, while the other lets Qt draw real text. Helpers that can fail report through
 * GoogleTest assertions, so those must run inside a test.
 */
#include "TolvType/tests/Ocr/ocr_test_files.h"

#include <sys/stat.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <thread>

#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QFont>
#include <QFontMetrics>
#include <QImageWriter>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>

#include "Platform/tests/Files/test_files.h"
#include "TolvCore/Base/graphemes.h"

namespace tolv::app::testing {
namespace {

namespace fs = std::filesystem;

// Default stream formatting drops trailing zeros, so 595.0 becomes "595" and 297.5 stays "297.5".
std::string number(double value) {
  std::ostringstream out;
  out << value;
  return out.str();
}

QFont cjkFont(int pixelSize) {
  QFont font("Noto Sans CJK SC");
  font.setPixelSize(pixelSize);
  return font;
}

}  // namespace

// Object 1 is the catalog and object 2 the page tree; page i, counted from 0, then takes object 3
// + 2i and its content stream 4 + 2i. The numbers written into references depend on this order of
// push_back calls.
void writePdf(const fs::path& file, const std::vector<PdfPageSpec>& pages) {
  std::vector<std::string> objects;  // object n + 1 at index n
  std::string kids;
  const std::size_t count = pages.size();
  objects.push_back("<< /Type /Catalog /Pages 2 0 R >>");
  objects.emplace_back();  // the page tree, once the kids are known
  for (const auto& page : pages) {
    const std::size_t pageObject = objects.size() + 1;
    kids += std::to_string(pageObject) + " 0 R ";
    std::string dictionary = "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + number(page.width) + " " +
                             number(page.height) + "] /Rotate " + std::to_string(page.rotate) +
                             " /Contents " + std::to_string(pageObject + 1) + " 0 R";
    if (page.crop[2] > 0) {
      dictionary += " /CropBox [" + number(page.crop[0]) + " " + number(page.crop[1]) + " " +
                    number(page.crop[2]) + " " + number(page.crop[3]) + "]";
    }
    objects.push_back(dictionary + " >>");
    // The rectangle starts at the page origin before /Rotate applies: 595 by 842 points gives a
    // black area of 297.5 by 421, which a viewer shows at the upper left when rotate is 90.
    const std::string content =
        "0 0 0 rg 0 0 " + number(page.width / 2) + " " + number(page.height / 2) + " re f\n";
    objects.push_back("<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content +
                      "endstream");
  }
  objects[1] = "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(count) + " >>";

  std::string pdf = "%PDF-1.4\n";
  std::vector<std::size_t> offsets;
  for (std::size_t i = 0; i < objects.size(); ++i) {
    // Taken before the object is appended, so it is the byte position where "n 0 obj" begins.
    offsets.push_back(pdf.size());
    pdf += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
  }
  const std::size_t xref = pdf.size();
  pdf += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
  for (const auto offset : offsets) {
    // A cross-reference entry is exactly 20 bytes, the space before the newline included; the 21st
    // holds the terminator.
    char line[21];
    std::snprintf(line, sizeof line, "%010zu 00000 n \n", offset);
    pdf += line;
  }
  pdf += "trailer\n<< /Size " + std::to_string(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
         std::to_string(xref) + "\n%%EOF\n";
  std::ofstream(file, std::ios::binary) << pdf;
}

void writeTextPdf(const fs::path& file, const std::vector<std::vector<std::string>>& pages, int pointSize) {
  QPdfWriter writer(QString::fromStdString(file.string()));
  // At 72 dots per inch one painter unit is one point, so the pixel size given to the font equals
  // the point size.
  writer.setResolution(72);
  writer.setPageSize(QPageSize(QPageSize::A4));
  QPainter painter(&writer);
  painter.setFont(cjkFont(pointSize));
  for (std::size_t page = 0; page < pages.size(); ++page) {
    if (page > 0) writer.newPage();
    int baseline = 100;
    for (const auto& line : pages[page]) {
      painter.drawText(60, baseline, QString::fromStdString(line));
      baseline += pointSize * 2;
    }
  }
  painter.end();
}

void encryptPdf(const fs::path& input, const fs::path& output) {
  QProcess qpdf;
  qpdf.start("qpdf", {"--encrypt", "user", "owner", "256", "--", QString::fromStdString(input.string()),
                      QString::fromStdString(output.string())});
  // A qpdf that cannot be started fails here as well. An assertion leaves this function alone, and
  // the caller runs on.
  ASSERT_TRUE(qpdf.waitForFinished(10'000)) << "qpdf did not finish";
  ASSERT_EQ(qpdf.exitCode(), 0) << qpdf.readAllStandardError().toStdString();
}

QImage barPicture(int width, int height) {
  QImage image(width, height, QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter painter(&image);
  painter.fillRect(0, 0, width, height / 5, Qt::black);
  painter.end();
  return image;
}

void writeImage(const fs::path& file, const QImage& image, QImageIOHandler::Transformations transformation) {
  QImageWriter writer(QString::fromStdString(file.string()));
  if (!file.has_extension()) writer.setFormat("png");
  writer.setTransformation(transformation);
  ASSERT_TRUE(writer.write(image)) << writer.errorString().toStdString();
}

QImage textPicture(const std::vector<std::string>& lines, int pixelSize) {
  const QFont font = cjkFont(pixelSize);
  const QFontMetrics metrics(font);
  int width = 0;
  for (const auto& line : lines)
    width = std::max(width, metrics.horizontalAdvance(QString::fromStdString(line)));
  const int lineHeight = pixelSize * 2;
  // For one line at 28 pixels the picture is 116 high with the baseline at 58; 40 pixels stay free
  // on each side of the widest line.
  QImage image(width + 80, static_cast<int>(lines.size()) * lineHeight + 60, QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter painter(&image);
  painter.setFont(font);
  painter.setPen(Qt::black);
  int baseline = 30 + pixelSize;
  for (const auto& line : lines) {
    painter.drawText(40, baseline, QString::fromStdString(line));
    baseline += lineHeight;
  }
  painter.end();
  return image;
}

bool waitFor(const std::function<bool()>& condition, std::chrono::seconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

std::string sha256sum(const fs::path& file) {
  QProcess process;
  process.start("sha256sum", {QString::fromStdString(file.string())});
  EXPECT_TRUE(process.waitForFinished(10'000));
  // The digest is the first 64 characters; the file name follows it. A missing file gives an empty
  // string.
  return process.readAllStandardOutput().left(64).toStdString();
}

fs::path freshFolder(const std::string& name) {
  return platform::testing::freshFolder(fs::path(std::getenv("HOME")) / name);
}

std::vector<std::string> fileNames(const fs::path& folder) {
  std::vector<std::string> names;
  std::error_code ignored;
  for (const auto& entry : fs::directory_iterator(folder, ignored))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

unsigned mode(const fs::path& path) {
  struct stat info {};
  // Zero also stands for a path that stat cannot reach; a symbolic link reports its target's bits.
  if (::stat(path.c_str(), &info) != 0) return 0;
  return info.st_mode & 07777;
}

// Edit distance kept in two rows, divided by the expected length. "abcd" read as "abxd" needs one
// edit and scores 0.75. Extra characters can push the score below 0: "a" read as "bcd" needs three
// edits and gives -2.
double characterAccuracy(const std::string& expected, const std::string& read) {
  const auto a = core::graphemes(expected);
  const auto b = core::graphemes(read);
  std::vector<std::size_t> previous(b.size() + 1);
  std::vector<std::size_t> current(b.size() + 1);
  for (std::size_t j = 0; j <= b.size(); ++j) previous[j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    current[0] = i;
    for (std::size_t j = 1; j <= b.size(); ++j) {
      const std::size_t substitution = previous[j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1);
      current[j] = std::min({previous[j] + 1, current[j - 1] + 1, substitution});
    }
    // After the swap `previous` holds the finished row, which is why the result is read from it.
    std::swap(previous, current);
  }
  // Avoids dividing by zero for an empty expected text.
  if (a.empty()) return b.empty() ? 1.0 : 0.0;
  return 1.0 - static_cast<double>(previous[b.size()]) / static_cast<double>(a.size());
}

}  // namespace tolv::app::testing
