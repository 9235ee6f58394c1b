#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <QImage>
#include <QImageIOHandler>

namespace tolv::app::testing {

// A page of a hand-written PDF: its media box in points, an optional crop
// box inside it, and its rotation. Each page paints its lower left quarter
// black.
struct PdfPageSpec {
  double width = 595;
  double height = 842;
  int rotate = 0;
  // Left, bottom, right, top; none when all zero.
  double crop[4] = {0, 0, 0, 0};
};

// Writes a PDF of exactly these pages, with a correct cross-reference table.
void writePdf(const std::filesystem::path& file, const std::vector<PdfPageSpec>& pages);
// Writes a PDF of A4 pages at 72 dots per inch, each page one list of lines
// drawn in Noto Sans CJK SC at `pointSize`, one line below the other.
void writeTextPdf(const std::filesystem::path& file, const std::vector<std::vector<std::string>>& pages,
                  int pointSize = 24);
// `input` encrypted with the user password "user" by qpdf (AES-256).
void encryptPdf(const std::filesystem::path& input, const std::filesystem::path& output);

// A white picture with a black bar across its top fifth.
QImage barPicture(int width, int height);
// Saves `image` in the format its extension names, with the orientation
// `transformation` recorded in the file (JPEG only).
void writeImage(const std::filesystem::path& file, const QImage& image,
                QImageIOHandler::Transformations transformation = QImageIOHandler::TransformationNone);

// The lines drawn in Noto Sans CJK SC at `pixelSize`, black on white, one
// below the other with margins.
QImage textPicture(const std::vector<std::string>& lines, int pixelSize = 28);

// Runs the main queue until `condition` holds; false once `timeout` passed.
bool waitFor(const std::function<bool()>& condition, std::chrono::seconds timeout = std::chrono::seconds(20));

// The SHA-256 of the file as sha256sum prints it.
std::string sha256sum(const std::filesystem::path& file);

// A fresh empty folder under the test's home folder.
std::filesystem::path freshFolder(const std::string& name);

// The file names in `folder`, sorted; none for a missing folder.
std::vector<std::string> fileNames(const std::filesystem::path& folder);

// The permission bits of `path` (as 0700).
unsigned mode(const std::filesystem::path& path);

// 1 for equal texts, less the more edits the one needs to become the other
// (user-perceived characters).
double characterAccuracy(const std::string& expected, const std::string& read);

}  // namespace tolv::app::testing
