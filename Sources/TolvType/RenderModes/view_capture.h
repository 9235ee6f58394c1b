#pragma once

#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

class QImage;
class QWidget;

namespace tolv::app {

// Why a view could not be written as a picture, or why the picture it made
// is wrong.
struct ViewCaptureFailure {
  enum class Kind {
    noBitmap,    // the view has no area to draw
    notWritten,  // encoding or writing the file failed
    textCut,     // written, but texts do not fit their frames (text_fit.h)
  };
  Kind kind;
  // For `textCut`, the texts that do not fit.
  std::vector<std::string> cutTexts = {};
};

// Encodes `image` as PNG into `file`, replacing a file of that name; false
// when encoding or writing failed.
bool writePngFile(const QImage& image, const std::filesystem::path& file);

// Draws `view` as it shows now, in the appearance of its palette, into the
// PNG file `file`, one pixel per point, replacing a file of that name. A view
// with a text cut by its frame is written all the same, so that it can be
// looked at, and reported.
std::optional<ViewCaptureFailure> writeViewImage(QWidget& view, const std::filesystem::path& file);

// The failure as the modes say it, one line each: "✗ <name> 位图创建失败",
// "✗ <name> 写入失败", or for every cut text "✗ <name> 文字放不下:<text>".
void printFailure(std::ostream& out, const std::string& name, const ViewCaptureFailure& failure);

// Says on `out` which texts of a picture are cut; nothing for any other
// failure, which the quiet modes keep to themselves. False when there was a
// failure.
bool reportCutTexts(std::ostream& out, const std::string& name,
                    const std::optional<ViewCaptureFailure>& failure);

// Whether a picture may hold a text cut by its frame: only one made to show
// how a text too long for its room is cut.
enum class CutTexts { refused, allowed };

// `writeViewImage`, saying on `out` why it failed. The caller prints its own
// line on success.
bool captureView(QWidget& view, const std::filesystem::path& file, std::ostream& out,
                 CutTexts cutTexts = CutTexts::refused);

}  // namespace tolv::app
