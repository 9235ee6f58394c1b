#pragma once

#include <filesystem>
#include <optional>
#include <ostream>

class QWidget;

namespace tolv::app {

// Why a view could not be written as a picture.
enum class ViewCaptureFailure {
  noBitmap,    // the view has no area to draw
  notWritten,  // encoding or writing the file failed
};

// Draws `view` as it shows now, in the appearance of its palette, into the
// PNG file `file`, one pixel per point, replacing a file of that name.
std::optional<ViewCaptureFailure> writeViewImage(QWidget& view, const std::filesystem::path& file);

// The same, saying on `out` why it failed: "✗ <name> 位图创建失败" or
// "✗ <name> 写入失败". The caller prints its own line on success.
bool captureView(QWidget& view, const std::filesystem::path& file, std::ostream& out);

}  // namespace tolv::app
